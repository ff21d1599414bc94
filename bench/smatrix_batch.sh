#!/usr/bin/env bash
# Times the batch S-matrix of the example fragments against a database of random molecules.
#
#   bash bench/smatrix_batch.sh [MOLECULES]     (default 200000)
#
# Builds kelsor and the database generator in build/, writes the database with the database
# writer into a temporary folder, runs `kelsor` on a command file there and prints pairs per second
# (wall-clock time of the whole batch run: start-up, import and search).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-200000}"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target kelsor make_bench_database >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/make_bench_database" "$work/molecules" "$count"
cp "$root/examples/fragments.sdf" "$work/"
cat > "$work/bench.cmd" <<CMD
Substr File=fragments.sdf
Structure File=molecules.SLB
Result File=result.txt
S-Matrix Param=16
Progress File=progress.txt
Stop File=stop.txt
Sem End File=ready.txt
CMD

cd "$work"
fragments="$(grep -c '^\$\$\$\$' fragments.sdf)"
start="$(date +%s%N)"
"$build/src/kelsor" bench.cmd
end="$(date +%s%N)"
ones="$(tr -cd '1' < result.txt | wc -c)"
awk -v f="$fragments" -v m="$count" -v ns="$((end - start))" -v ones="$ones" 'BEGIN {
  pairs = f * m; s = ns / 1e9
  printf "%d fragments x %d molecules = %d pairs in %.3f s: %.0f pairs/s (%d matches)\n", f, m, pairs, s, pairs / s, ones
}'
