"""The S-matrix of four database shards on a Dask cluster of two worker processes equals the
single-machine matrix of the same records."""

import numpy
import pytest

import kelsor
import kelsor.cluster
from conftest import sd_records, with_id_item

distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def shards(tmp_path_factory, sample_files):
    """40 records in four SD files of 10; each file its own database, the identifiers (the
    positions over all files) in an SD data item; and one database of all four files."""
    folder = tmp_path_factory.mktemp("shards")
    records = sd_records(sample_files["sd"])
    records = [with_id_item(records[(3 * k) % 10], k + 1) for k in range(40)]
    files = []
    for shard in range(4):
        path = folder / f"part{shard + 1}.sdf"
        path.write_text("".join(records[10 * shard: 10 * shard + 10]))
        files.append(path)
    bases = [folder / f"library-{shard + 1:04d}" for shard in range(4)]
    for base, path in zip(bases, files):
        kelsor.create_database(base, [path], id_tag="ID")
    kelsor.create_database(folder / "whole", files)
    return [f"{base}.SLB" for base in bases], folder / "whole.SLB"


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
