"""Stopping a run: Ctrl+C while the engine works, and an exception of the progress callback."""

import signal
import threading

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


def test_ctrl_c_stops_the_engine(large_set):
    percentages = []
    timer = threading.Timer(0.3, signal.raise_signal, (signal.SIGINT,))

    def first_call_starts_timer(percent):
        if not percentages:
            timer.start()
        percentages.append(percent)

    try:
        with pytest.raises(KeyboardInterrupt):
            kelsor.smatrix(large_set, large_set, threads=1, progress=first_call_starts_timer)
    finally:
        timer.cancel()
    # The run stopped part of the way through.
    assert 0 < percentages[-1] < 100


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
