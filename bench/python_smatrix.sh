#!/usr/bin/env bash
# Times kelsor.smatrix from Python against the batch run of the same pairs.
#
#   bash bench/python_smatrix.sh [RUNS] [MOLECULES] [THREADS]     (default: 5 runs, 100000, 1 thread)
#
# Builds the database of MOLECULES generated molecules (bench/make_bench_database) and the 40
# fragments of bench/data/fragments40.sdf, then runs, RUNS times each and alternating, the batch
# run (`kelsor job.cmd`, option word 64) and a Python process that imports the module and calls
# kelsor.smatrix on the same two databases with the same option word and threads. Both are timed
# as whole processes (/usr/bin/time -v): reading the sets, the search, and for the batch run the
# result file, for Python the interpreter's start, the import of numpy and the array; and, inside
# the Python process, the call of kelsor.smatrix alone (reading both databases, the search, the
# array). Prints the minimum, median and maximum wall-clock and CPU time of each, the ratios of the
# medians to the batch run, and checks once that the array equals the result file.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs="${1:-5}"
molecules="${2:-100000}"
threads="${3:-1}"
python="${KELSOR_PYTHON:-/usr/bin/python3}"

build_kelsor
cmake --build "$build" -j 2 --target kelsor_python >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/src/kelsor-db" create --quiet fragments "$root/bench/data/fragments40.sdf"
"$build/bench/make_bench_database" molecules "$molecules"
command_file fragments.SLB molecules.SLB "$threads" 64
cat >smatrix.py <<PY
import sys
import time
import numpy
import kelsor
wall, cpu = time.perf_counter(), time.process_time()
answers = kelsor.smatrix("fragments.SLB", "molecules.SLB", 64, threads=$threads)
wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
if len(sys.argv) > 2:
    with open(sys.argv[2], "a") as times:
        times.write(f"call {wall:.3f} 0 {cpu:.3f}\n")
if len(sys.argv) > 1 and sys.argv[1] != "-":
    with open(sys.argv[1], "w", newline="") as out:
        out.write("".join("".join(map(str, row)) + "\r\n" for row in answers.tolist()))
PY
export PYTHONPATH="$build/python"

# The same answers: the result file of option word 64 is one line of bare values per molecule.
"$build/src/kelsor" job.cmd
"$python" smatrix.py python-result.txt
cmp -s result.txt python-result.txt || { echo "bench: kelsor.smatrix and the batch run differ" >&2; exit 1; }

for r in $(seq "$runs"); do
  timed batch "$build/src/kelsor" job.cmd
  timed python "$python" smatrix.py - "$work/times.txt"
done
printf 'S-matrix of 40 fragments x %s molecules, %s thread(s), %s runs each, alternating\n' "$molecules" "$threads" "$runs"
printf '%-12s %8s %8s %8s %9s   %s\n' run min_s median_s max_s peak_MB "cpu_s min/median/max"
for label in batch python call; do
  read -r mn md mx kb < <(stats "$label")
  read -r cmn cmd cmx < <(cpu_stats "$label")
  name="$label"
  [ "$label" = python ] && name="python (all)"
  [ "$label" = call ] && name="smatrix call"
  peak="$(printf '%.1f' "$(echo "$kb / 1024" | bc -l)")"
  [ "$label" = call ] && peak="-"
  printf '%-12s %8s %8s %8s %9s   %s / %s / %s\n' "$name" "$mn" "$md" "$mx" "$peak" "$cmn" "$cmd" "$cmx"
done
read -r _ batch_median _ _ < <(stats batch)
read -r _ python_median _ _ < <(stats python)
read -r _ call_median _ _ < <(stats call)
awk -v b="$batch_median" -v p="$python_median" -v c="$call_median" 'BEGIN {
  printf "median wall clock against the batch run: python process %.3f, kelsor.smatrix call %.3f\n", p / b, c / b }'
