"""kelsor.read: the entries of a set, damaged files as exceptions, records passed over as warnings."""

import gzip
import subprocess
import warnings

import numpy
import pytest

import kelsor
from conftest import KELSOR_DB, TEST_DATA, batch_matrix, sd_records


def test_set_gives_identifiers_names_and_entries(sample_files):
    database = kelsor.read(sample_files["database"])
    lxf = kelsor.read(sample_files["lxf"])

    assert len(database) == 10 and database.is_database
    assert list(database.identifiers) == [1000 + 7 * k for k in range(10)]
    assert database.names[0] == "Phenol"
    assert [entry.ident for entry in database] == list(database.identifiers)
    assert database[-1].ident == 1063 and database[0].atom_count == 7
    # A structure file's set: positions as identifiers, names are not kept.
    assert list(lxf.identifiers) == [1, 2, 3] and not lxf.is_database
    assert len(lxf.formulas) == 3
    with pytest.raises(IndexError):
        lxf[3]


@pytest.mark.parametrize("name,make,error,texts", [
    ("missing.sdf", None, FileNotFoundError, ["missing.sdf", "cannot be opened"]),
    ("missing.slb", None, FileNotFoundError, ["missing.slb", "database cannot be opened"]),
    ("too_many_atoms.sdf", lambda: (TEST_DATA / "app" / "too_many_atoms_after_two.sdf").read_bytes(),
     kelsor.StructureFileError, ["too_many_atoms.sdf, line 26", "record 3", "Illegal number of atoms", "2 entries stored"]),
    ("refused.sdf", lambda: (TEST_DATA / "app" / "refused_after_three.sdf").read_bytes(),
     kelsor.StructureFileError, ["refused.sdf", "record 4", "which was refused"]),
    ("cut.sdf.gz", lambda: gzip.compress((TEST_DATA / "app" / "three_molecules.sdf").read_bytes())[:-30],
     kelsor.StructureFileError, ["cut.sdf.gz", "compressed data cannot be read"]),
])
def test_damaged_or_missing_file_raises_naming_it(tmp_path, name, make, error, texts):
    path = tmp_path / name
    if make:
        path.write_bytes(make())
    with pytest.raises(error) as raised:
        kelsor.read(path)
    for text in texts:
        assert text in str(raised.value)


def test_records_passed_over_are_warnings(tmp_path, sample_files):
    records = sd_records(sample_files["sd"])
    full = tmp_path / "twelve.sdf"
    full.write_text("".join(records + records[:2]))
    cut = tmp_path / "cut.sdf"
    cut.write_text(records[0] + records[1].split("M  END")[0].rsplit("\n", 3)[0] + "\n")

    with pytest.warns(kelsor.KelsorWarning, match=r"twelve.sdf: records 11 to 12 \(2\) left out"):
        assert len(kelsor.read(full)) == 10
    with pytest.warns(kelsor.KelsorWarning, match=r"cut.sdf: the file ends inside record 2"):
        assert len(kelsor.read(cut)) == 2
    # A filter that turns warnings into errors turns them into exceptions.
    with warnings.catch_warnings():
        warnings.simplefilter("error", kelsor.KelsorWarning)
        with pytest.raises(kelsor.KelsorWarning):
            kelsor.read(full)


def test_create_database_writes_what_kelsor_db_writes(tmp_path, sample_files):
    subprocess.run([KELSOR_DB, "create", "--quiet", "--id-tag", "ID", tmp_path / "by_tool", sample_files["tagged"]],
                   check=True)
    kelsor.create_database(tmp_path / "by_module", [sample_files["tagged"]], id_tag="ID")
    for extension in ("SLB", "IDN"):
        assert (tmp_path / f"by_module.{extension}").read_bytes() == (tmp_path / f"by_tool.{extension}").read_bytes()


def test_create_database_names_skipped_records_and_counts(tmp_path):
    summary_warnings = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        summary = kelsor.create_database(tmp_path / "mixed", [TEST_DATA / "app" / "too_many_atoms_after_two.sdf"])
        summary_warnings = [str(w.message) for w in caught if w.category is kelsor.KelsorWarning]
    assert summary == {"stored": 2, "skipped": 1, "folded": 0}
    assert any("too_many_atoms_after_two.sdf" in text and "3" in text for text in summary_warnings)
    assert len(kelsor.read(tmp_path / "mixed.SLB")) == 2
    with pytest.raises(FileNotFoundError, match="nothing.sdf"):
        kelsor.create_database(tmp_path / "none", [tmp_path / "nothing.sdf"])


CHAIN = """
  Kelsor

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7145    0.4125    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.4289    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
$$$$
"""


def test_damaged_database_entry_is_warned_about_and_searched_as_empty(tmp_path, sample_files):
    (tmp_path / "chain.sdf").write_text(CHAIN * 3)
    kelsor.create_database(tmp_path / "chains", [tmp_path / "chain.sdf"])
    data = bytearray((tmp_path / "chains.SLB").read_bytes())
    # A byte of the second record's structure section that makes it run past the record's end.
    second = 2 + (data[0] | data[1] << 8)
    data[second + 2 + 46 + 3] = 9
    (tmp_path / "chains.SLB").write_bytes(data)

    chains = kelsor.read(tmp_path / "chains.SLB")
    assert [bool(entry.error) for entry in chains] == [False, True, False]
    assert "chains.SLB" in chains[1].error
    with pytest.warns(kelsor.KelsorWarning, match="1 database entries could not be read"):
        answers = kelsor.smatrix(sample_files["fragments"], chains, 0x17)
    expected, _, _ = batch_matrix(tmp_path, sample_files["fragments"], tmp_path / "chains.SLB", 0x17)
    numpy.testing.assert_array_equal(answers, expected)
