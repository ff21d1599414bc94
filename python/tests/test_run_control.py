"""A run seen from Python: the engine works without the interpreter lock, Ctrl+C stops it, and so
does an exception of the progress callback."""

import signal
import threading
import time

import pytest

import kelsor
from conftest import sd_records, with_id_item


@pytest.fixture(scope="module")
def large_set(tmp_path_factory, sample_files):
    """A database of 3000 molecules: its S-matrix against itself takes seconds."""
    folder = tmp_path_factory.mktemp("large")
    records = sd_records(sample_files["sd"])
    path = folder / "large.sdf"
    path.write_text("".join(records[k % len(records)] for k in range(3000)))
    kelsor.create_database(folder / "large", [path])
    return kelsor.read(folder / "large.SLB")


@pytest.fixture(scope="module")
def many_molecules(tmp_path_factory, sample_files):
    """A database of 40,000 molecules: 3000 substructures against it take a few seconds."""
    folder = tmp_path_factory.mktemp("many")
    records = sd_records(sample_files["sd"])
    path = folder / "many.sdf"
    path.write_text("".join(records[k % len(records)] for k in range(40000)))
    kelsor.create_database(folder / "many", [path])
    return kelsor.read(folder / "many.SLB")


def test_engine_runs_without_the_interpreter_lock(large_set, many_molecules):
    worker = threading.Thread(target=kelsor.smatrix, args=(large_set, many_molecules), kwargs={"threads": 1})
    worker.start()
    time.sleep(0.2)
    # A run of 120 million pairs takes seconds: this thread gets to work meanwhile only when
    # the run does not hold the lock (it asks for it only to look for Ctrl+C).
    for _ in range(20):
        time.sleep(0.001)
    still_running = worker.is_alive()
    worker.join()
    assert still_running


def test_ctrl_c_stops_the_engine(large_set, many_molecules):
    percentages = []
    timer = threading.Timer(0.3, signal.raise_signal, (signal.SIGINT,))

    def first_call_starts_timer(percent):
        if not percentages:
            timer.start()
        percentages.append(percent)

    try:
        with pytest.raises(KeyboardInterrupt):
            kelsor.smatrix(large_set, many_molecules, threads=1, progress=first_call_starts_timer)
    finally:
        timer.cancel()
    # The run stopped before the end (on a busy machine the stop may come while the first
    # substructure, announced at 0 %, is still being searched).
    assert percentages and percentages[-1] < 100


@pytest.mark.parametrize("error", [KeyboardInterrupt, ValueError])
def test_progress_exception_stops_the_run_and_is_raised(sample_files, error):
    calls = []

    def progress(percent):
        calls.append(percent)
        if len(calls) == 2:
            raise error("stop here")

    with pytest.raises(error, match="stop here"):
        kelsor.smatrix(sample_files["fragments"], sample_files["sd"], progress=progress)
    assert calls == [17, 33]
