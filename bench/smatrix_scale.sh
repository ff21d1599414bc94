#!/usr/bin/env bash
# Times the batch S-matrix of 40 fragments against databases of growing size.
#
#   bash bench/smatrix_scale.sh [RUNS] [SIZES...]      (default: 3 runs; 1000 100000 1000000)
#
# For each size: writes an SD file of generated small molecules (4 to 10 heavy atoms, C N O S Cl,
# a third with a benzene ring), builds the database with `kelsor-db create` (timed), then runs
# `kelsor` on a command file with one and with two threads, RUNS times each, alternating. Prints
# per run kind the minimum, median and maximum wall-clock time of the whole process, ns per pair
# and pairs per second of the median, the peak memory (/usr/bin/time -v), and the minimum, median
# and maximum CPU time (user + system), the figure that other jobs on the machine disturb least.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs="${1:-3}"
shift || true
sizes=("${@:-1000 100000 1000000}")
[ $# -eq 0 ] && sizes=(1000 100000 1000000)

build_kelsor
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/src/kelsor-db" create --quiet fragments "$root/bench/data/fragments40.sdf"
fragments=40
printf '%-9s %-18s %8s %8s %8s %10s %12s %9s  %s\n' molecules run min_s median_s max_s ns/pair pairs/s peak_MB \
  "cpu_s min/median/max"
for m in "${sizes[@]}"; do
  "$build/bench/make_bench_database" --sdf "molecules$m.sdf" "$m"
  for r in $(seq "$runs"); do
    rm -f "molecules$m.SLB" "molecules$m.IDN"
    timed "create$m" "$build/src/kelsor-db" create --quiet "molecules$m" "molecules$m.sdf"
  done
  for r in $(seq "$runs"); do
    for t in 1 2; do
      command_file fragments.SLB "molecules$m.SLB" "$t" 64
      timed "smatrix$m-t$t" "$build/src/kelsor" job.cmd
    done
  done
  read -r mn md mx kb < <(stats "create$m")
  read -r cmn cmd cmx < <(cpu_stats "create$m")
  printf '%-9s %-18s %8s %8s %8s %10s %12s %9.1f  %s / %s / %s\n' "$m" "kelsor-db create" "$mn" "$md" "$mx" - - \
    "$(echo "$kb / 1024" | bc -l)" "$cmn" "$cmd" "$cmx"
  for t in 1 2; do
    read -r mn md mx kb < <(stats "smatrix$m-t$t")
    read -r cmn cmd cmx < <(cpu_stats "smatrix$m-t$t")
    awk -v m="$m" -v t="$t" -v f="$fragments" -v mn="$mn" -v md="$md" -v mx="$mx" -v kb="$kb" \
        -v cpu="$cmn / $cmd / $cmx" 'BEGIN {
      pairs = f * m
      printf "%-9s %-18s %8s %8s %8s %10.1f %12.0f %9.1f  %s\n", m, "S-matrix, " t " thread" (t > 1 ? "s" : ""), mn, md, mx,
             md * 1e9 / pairs, pairs / md, kb / 1024, cpu }'
  done
  rm -f "molecules$m.sdf"
done
