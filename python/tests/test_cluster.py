"""The S-matrix of four database shards on a Dask cluster of two worker processes equals the
single-machine matrix of the same records."""

from pathlib import Path

import numpy
import pytest

import kelsor
import kelsor.cluster
from conftest import sd_records

distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def shards(tmp_path_factory, sample_files):
    """40 records in three SD files of 15, 15 and 10; the shards of 10 records create_database
    writes from them (across the files' borders), and the single database of the same files."""
    folder = tmp_path_factory.mktemp("shards")
    records = sd_records(sample_files["sd"])
    records = [records[(3 * k) % 10] for k in range(40)]
    files = []
    for first, last in ((0, 15), (15, 30), (30, 40)):
        path = folder / f"part{first}.sdf"
        path.write_text("".join(records[first:last]))
        files.append(path)
    summary = kelsor.create_database(folder / "library", files, shard_size=10)
    kelsor.create_database(folder / "whole", files)
    assert [Path(base).name for base in summary["shards"]] == [f"library-{n:04d}" for n in range(1, 5)]
    return [f"{base}.SLB" for base in summary["shards"]], folder / "whole.SLB"


def test_shards_on_cluster_equal_single_machine(sample_files, shards):
    parts, whole = shards
    fragments = sample_files["fragments"]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        answers = kelsor.cluster.smatrix(client, fragments, parts, options=0x240)
        frame = kelsor.cluster.smatrix_frame(client, fragments, parts)

    numpy.testing.assert_array_equal(answers, kelsor.smatrix(fragments, whole, 0x240))
    expected = kelsor.smatrix_frame(fragments, whole)
    assert list(frame.index) == list(range(1, 41)) == list(expected.index)
    numpy.testing.assert_array_equal(frame.to_numpy(), expected.to_numpy())
