"""Kelsor from Python: structure sets, their S-matrix, databases and the equation balancer.

    import kelsor
    fragments = kelsor.read("fragments.sdf")
    molecules = kelsor.read("library.slb")
    matrix = kelsor.smatrix(fragments, molecules)          # numpy uint8, molecules x fragments
    frame = kelsor.smatrix_frame(fragments, molecules)     # pandas, identifiers as labels

The matrix is the one the batch run writes for the same option word. Ctrl+C stops a run
(KeyboardInterrupt); records passed over arrive as KelsorWarning; a damaged file raises
StructureFileError naming the file, the line and the record. kelsor.cluster spreads the
S-matrix of database shards over a Dask cluster.
"""

from ._kelsor import (
    OPT_IDENTITY,
    Entry,
    KelsorError,
    KelsorWarning,
    StructureFileError,
    StructureSet,
    __version__,
    balance,
    create_database,
    read,
    smatrix,
)

__all__ = [
    "OPT_IDENTITY",
    "Entry",
    "KelsorError",
    "KelsorWarning",
    "StructureFileError",
    "StructureSet",
    "balance",
    "create_database",
    "read",
    "smatrix",
    "smatrix_frame",
]


def _as_set(set_or_path):
    return set_or_path if isinstance(set_or_path, StructureSet) else read(set_or_path)


def smatrix_frame(substructures, molecules, options=0, threads=None, progress=None):
    """The S-matrix as a pandas DataFrame: the molecules' identifiers as index, the
    substructures' identifiers as columns (arguments as for kelsor.smatrix)."""
    import pandas

    substructures = _as_set(substructures)
    molecules = substructures if molecules is substructures else _as_set(molecules)
    answers = smatrix(substructures, molecules, options, threads, progress)
    return pandas.DataFrame(
        answers,
        index=pandas.Index(molecules.identifiers, name="molecule"),
        columns=pandas.Index(substructures.identifiers, name="substructure"),
        copy=False,
    )
