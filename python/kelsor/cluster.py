"""The S-matrix of a molecule library split into database shards, computed on a Dask cluster.

    from dask.distributed import Client
    import kelsor.cluster
    client = Client("scheduler-host:8786")
    frame = kelsor.cluster.smatrix_frame(client, "fragments.sdf",
                                         ["library-0001.slb", "library-0002.slb", ...])

Every shard is one task: a worker reads the substructures and its shard from the paths given
(the files must be reachable under those paths on every worker, e.g. on a shared file system)
and answers the shard's rows. The rows are joined in shard order, so the result equals the
single-machine matrix of the shards' records in that order.
"""

import os

from . import _kelsor


def _paths(shards):
    if isinstance(shards, (str, bytes)) or hasattr(shards, "__fspath__"):
        raise TypeError("shards must be a list of database paths, not one path")
    paths = [os.fspath(shard) for shard in shards]
    if not paths:
        raise ValueError("at least one shard is needed")
    return paths


def shard_smatrix(substructures, shard, options=0, threads=None):
    """One task: the S-matrix of one shard, with the shard's identifiers (runs on a worker)."""
    fragments = _kelsor.read(substructures)
    molecules = _kelsor.read(shard)
    return molecules.identifiers, _kelsor.smatrix(fragments, molecules, options, threads)


def _submit(client, substructures, shards, options, threads):
    substructures = os.fspath(substructures)
    futures = [
        client.submit(shard_smatrix, substructures, shard, options, threads, pure=False)
        for shard in _paths(shards)
    ]
    # gather keeps the order of the futures: the shards' rows in shard order.
    return client.gather(futures)


def smatrix(client, substructures, shards, options=0, threads=None):
    """The S-matrix of the substructures (a path) against the shards (database paths, in
    order) as one numpy array, molecules x substructures; computed on the Dask client's
    cluster, one task per shard. threads: per task (None: each worker's KELSOR_THREADS or its
    hardware threads)."""
    import numpy

    parts = _submit(client, substructures, shards, options, threads)
    return numpy.concatenate([answers for _, answers in parts], axis=0)


def smatrix_frame(client, substructures, shards, options=0, threads=None):
    """As smatrix, as a pandas DataFrame with the molecules' and substructures' identifiers."""
    import numpy
    import pandas

    parts = _submit(client, substructures, shards, options, threads)
    idents = numpy.concatenate([idents for idents, _ in parts])
    answers = numpy.concatenate([answers for _, answers in parts], axis=0)
    columns = _kelsor.read(os.fspath(substructures)).identifiers
    return pandas.DataFrame(
        answers,
        index=pandas.Index(idents, name="molecule"),
        columns=pandas.Index(columns, name="substructure"),
        copy=False,
    )
