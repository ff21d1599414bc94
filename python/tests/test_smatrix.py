"""kelsor.smatrix and kelsor.smatrix_frame against the result file of the batch run."""

import numpy
import pytest

import kelsor
from conftest import batch_matrix

# Substructure set, molecule set, option word: every set kind on both sides, the layouts the
# reader of the result file must understand and the search options that change answers.
CASES = [
    ("fragments", "sd", 0x40),
    ("fragments", "sd", 0x17),
    ("fragments", "gzip", 0x27),
    ("fragments", "lxf", 0x6),
    ("fragments", "database", 0x47),
    ("fragments", "database", 0x240 | 0x7),
    ("fragments", "sd", 0x100 | 0x800 | 0x1000 | 0x4000 | 0x17),
    ("lxf", "sd", 0x17),
    ("lxf", "lxf", 0x240 | 0x17),
    ("database", "database", 0x17),
    ("gzip", "fragments", 0x1017),
]


@pytest.mark.parametrize("subs,mols,options", CASES, ids=[f"{s}-{m}-{o:#x}" for s, m, o in CASES])
def test_matrix_equals_batch_result_file(sample_files, tmp_path, subs, mols, options):
    expected, sub_ids, mol_ids = batch_matrix(tmp_path, sample_files[subs], sample_files[mols], options)
    substructures, molecules = kelsor.read(sample_files[subs]), kelsor.read(sample_files[mols])

    answers = kelsor.smatrix(substructures, molecules, options)

    assert answers.dtype == numpy.uint8
    assert answers.shape == (len(molecules), len(substructures))
    numpy.testing.assert_array_equal(answers, expected)
    if sub_ids is not None:
        assert list(substructures.identifiers) == sub_ids
    if mol_ids is not None:
        assert list(molecules.identifiers) == mol_ids


def test_frame_labels_rows_and_columns_with_identifiers(sample_files):
    frame = kelsor.smatrix_frame(sample_files["fragments"], sample_files["database"])

    assert list(frame.columns) == [1, 2, 3, 4, 5, 6]
    assert list(frame.index) == [1000 + 7 * k for k in range(10)]
    assert (frame.index.name, frame.columns.name) == ("molecule", "substructure")
    numpy.testing.assert_array_equal(frame.to_numpy(), kelsor.smatrix(sample_files["fragments"], sample_files["database"]))


def test_answers_do_not_depend_on_threads_or_progress(sample_files):
    single = kelsor.smatrix(sample_files["fragments"], sample_files["database"], threads=1)
    seen = []
    several = kelsor.smatrix(sample_files["fragments"], sample_files["database"], threads=3, progress=seen.append)

    numpy.testing.assert_array_equal(single, several)
    # Before each of the 6 substructures: the percentage with it counted as done.
    assert seen == [17, 33, 50, 67, 83, 100]


def test_set_against_itself(sample_files):
    molecules = kelsor.read(sample_files["sd"])
    answers = kelsor.smatrix(molecules, molecules, kelsor.OPT_IDENTITY)
    # With the identity check each molecule is found in itself.
    assert numpy.all(numpy.diag(answers) == 1)


@pytest.mark.parametrize("arguments,error,text", [
    ({"options": -1}, ValueError, "option word"),
    ({"threads": 0}, ValueError, "threads"),
    ({"progress": 5}, TypeError, "callable"),
])
def test_refuses_bad_arguments(sample_files, arguments, error, text):
    with pytest.raises(error, match=text):
        kelsor.smatrix(sample_files["fragments"], sample_files["sd"], **arguments)
