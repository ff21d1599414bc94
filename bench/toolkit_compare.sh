#!/usr/bin/env bash
# Kelsor's batch S-matrix side by side with a general-purpose cheminformatics toolkit (Debian's
# RDKit C++ library, a benchmark peer only) on the same pairs, in the same run.
#
#   bash bench/toolkit_compare.sh [MOLECULES] [RUNS]      (default: 100000 molecules, 3 runs)
#
# Installs librdkit-dev and libboost-dev with apt-get when they are missing and builds
# bench/toolkit/toolkit_smatrix.cpp (never part of Kelsor's build). Both sides read the same SD
# file of generated molecules and the same 40 fragments (bench/data/fragments40.sdf); the toolkit
# parses both without sanitising and matches each pair once; Kelsor builds its databases with
# `kelsor-db create` first (timed apart) and runs `kelsor` on them. Rounds alternate the programs
# so that machine noise hits both. Prints min / median / max of the whole-process times, the
# ratios of the medians, peak memory, and checks that both matrices agree on every pair where
# their semantics agree: fragment and molecule without aromatic bonds after Kelsor's perception
# (the toolkit, unsanitised, knows no aromaticity; the fragments are neutral and carry no
# hydrogens).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
m="${1:-100000}"
runs="${2:-3}"

missing=()
for p in librdkit-dev libboost-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build_kelsor
toolkit="$build/bench/toolkit_smatrix"
if [ ! -x "$toolkit" ] || [ "$root/bench/toolkit/toolkit_smatrix.cpp" -nt "$toolkit" ]; then
  g++ -O2 -std=c++17 -I/usr/include/rdkit "$root/bench/toolkit/toolkit_smatrix.cpp" -o "$toolkit" \
    -lRDKitFileParsers -lRDKitSubstructMatch -lRDKitGraphMol -lRDKitRDGeneral
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/bench/data/fragments40.sdf" fragments.sdf
"$build/bench/make_bench_database" --sdf molecules.sdf "$m"
"$build/src/kelsor-db" create --quiet fragments fragments.sdf
pairs=$((40 * m))

for r in $(seq "$runs"); do
  rm -f molecules.SLB molecules.IDN
  timed create "$build/src/kelsor-db" create --quiet molecules molecules.sdf
  timed parse "$toolkit" - molecules.sdf parsed.txt
  timed toolkit "$toolkit" fragments.sdf molecules.sdf toolkit.txt
  for t in 1 2; do
    command_file fragments.SLB molecules.SLB "$t" 64
    timed "kelsor-t$t" "$build/src/kelsor" job.cmd
    cp result.txt "kelsor-t$t.txt"
  done
done

echo "$m molecules x 40 fragments = $pairs pairs, $runs runs each, whole process (seconds: min median max; peak MB)"
for label in toolkit kelsor-t1 kelsor-t2 parse create; do
  read -r mn md mx kb < <(stats "$label")
  awk -v l="$label" -v mn="$mn" -v md="$md" -v mx="$mx" -v kb="$kb" -v p="$pairs" 'BEGIN {
    what["toolkit"] = "toolkit parse + match"; what["kelsor-t1"] = "kelsor, 1 thread"; what["kelsor-t2"] = "kelsor, 2 threads"
    what["parse"] = "toolkit parse only"; what["create"] = "kelsor-db create"
    extra = (l == "parse" || l == "create") ? "" : sprintf("  %.1f ns/pair", md * 1e9 / p)
    printf "  %-22s %7.3f %7.3f %7.3f  %8.1f MB%s\n", what[l], mn, md, mx, kb / 1024, extra }'
  eval "median_${label//-/_}=$md"
done
awk -v tk="$median_toolkit" -v k1="$median_kelsor_t1" -v k2="$median_kelsor_t2" -v pa="$median_parse" -v cr="$median_create" 'BEGIN {
  printf "ratios of the medians: toolkit / kelsor 1 thread = %.1f, toolkit / kelsor 2 threads = %.1f, 1 thread / 2 threads = %.2f, toolkit parse / kelsor-db create = %.1f\n",
         tk / k1, tk / k2, k1 / k2, pa / cr }'

cmp -s kelsor-t1.txt kelsor-t2.txt || { echo "bench: the threaded result differs from the single-threaded one" >&2; exit 1; }
"$build/bench/make_bench_database" --aromatic-flags fragments.sdf >fragment-flags.txt
"$build/bench/make_bench_database" --aromatic-flags molecules.sdf >molecule-flags.txt
awk 'FILENAME == ARGV[1] { fa[FNR] = $1; next }
     FILENAME == ARGV[2] { ma[FNR] = $1; next }
     FILENAME == ARGV[3] { tk[FNR] = $0; next }
     { sub(/\r$/, ""); if (ma[FNR]) next
       for (q = 1; q <= length($0); ++q) {
         if (fa[q]) continue
         ++compared; ones += substr($0, q, 1) == "1"
         if (substr($0, q, 1) != substr(tk[FNR], q, 1)) { if (++differ <= 5) printf "  differs: molecule %d, fragment %d\n", FNR, q }
       } }
     END { printf "agreement: %d pairs compared (no aromatic bonds on either side, %d matches), %d differ\n", compared, ones, differ
           exit differ > 0 }' fragment-flags.txt molecule-flags.txt toolkit.txt kelsor-t1.txt
