"""Shared by the module's tests: where the programs and the sample files are, the batch run of
a command file, a reader of its result file, and SD text helpers."""

import gzip
import os
import re
import shutil
import subprocess
from pathlib import Path

import numpy
import pytest

EXAMPLES = Path(os.environ.get("KELSOR_EXAMPLES", Path(__file__).resolve().parents[2] / "examples"))
TEST_DATA = Path(os.environ.get("KELSOR_TEST_DATA", Path(__file__).resolve().parents[2] / "tests" / "data"))
KELSOR = os.environ.get("KELSOR_BINARY") or shutil.which("kelsor")
KELSOR_DB = os.environ.get("KELSOR_DB_BINARY") or shutil.which("kelsor-db")


def sd_records(path):
    """The records of an SD file, each ending with its $$$$ line."""
    text = Path(path).read_text()
    return [record + "$$$$\n" for record in text.split("$$$$\n") if record.strip()]


def with_id_item(record, ident, tag="ID"):
    """An SD record with the data item TAG holding IDENT added before its $$$$ line."""
    return record[: -len("$$$$\n")] + f"> <{tag}>\n{ident}\n\n$$$$\n"


def batch_matrix(tmp_path, substructures, molecules, options):
    """Runs the batch mode on the two files with the option word and reads its result file:
    (matrix molecules x substructures, substructure identifiers or None, molecule identifiers or None)."""
    assert KELSOR, "the kelsor program is needed (KELSOR_BINARY)"
    run = tmp_path / f"batch-{options:x}"
    run.mkdir()
    (run / "job.cmd").write_text(
        f"Substr File={substructures}\nStructure File={molecules}\nResult File=result.txt\n"
        f"S-Matrix Param={options}\nProgress File=progress.txt\nStop File=stop.txt\nSem End File=ready.txt\n")
    done = subprocess.run([KELSOR, "job.cmd"], cwd=run, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return read_result_file(run / "result.txt", options)


def read_result_file(path, options):
    """The normal layout of a result file written with OPTIONS."""
    lines = path.read_bytes().decode("ascii").split("\r\n")
    assert lines[-1] == ""
    lines = lines[:-1]
    delimiter = "," if options & 0x10 else " " if options & 0x20 else ""
    separator = delimiter or ","
    if options & 0x1:
        assert re.fullmatch(r"Number of substructures= *\d+", lines[0])
        assert re.fullmatch(r"Number of molecular structures= *\d+", lines[1])
        lines = lines[2:]
    sub_ids = None
    if options & 0x2:
        cells = lines[0].split(separator)
        sub_ids = [int(cell) for cell in cells[1:]] if options & 0x4 else [int(cell) for cell in cells]
        lines = lines[1:]
    mol_ids = [] if options & 0x4 else None
    rows = []
    for line in lines:
        if options & 0x4:
            ident, line = line.lstrip(" ").split(separator, 1)
            mol_ids.append(int(ident))
        values = line.split(delimiter) if delimiter else list(line)
        rows.append([int(value) for value in values if value != ""])
    return numpy.array(rows, dtype=numpy.uint8).reshape(len(rows), -1), sub_ids, mol_ids


@pytest.fixture(scope="session")
def sample_files(tmp_path_factory):
    """Every kind of set: SD, gzip SD, Lexiform and a database (with stored identifiers)."""
    folder = tmp_path_factory.mktemp("samples")
    molecules = EXAMPLES / "molecules.sdf"
    gz = folder / "molecules.sdf.gz"
    gz.write_bytes(gzip.compress(molecules.read_bytes()))
    tagged = folder / "tagged.sdf"
    tagged.write_text("".join(with_id_item(r, 1000 + 7 * k) for k, r in enumerate(sd_records(molecules))))
    import kelsor

    kelsor.create_database(folder / "library", [tagged], id_tag="ID")
    return {
        "fragments": EXAMPLES / "fragments.sdf",
        "sd": molecules,
        "gzip": gz,
        "lxf": TEST_DATA / "library.lxf",
        "database": folder / "library.SLB",
        "tagged": tagged,
    }
