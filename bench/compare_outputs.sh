#!/usr/bin/env bash
# Runs two builds of kelsor on the same batch jobs and compares what they leave, byte for byte.
#
#   bash bench/compare_outputs.sh REF_BIN_DIR NEW_BIN_DIR [WORK_DIR]
#
# A BIN_DIR holds `kelsor` and `kelsor-db` (a build folder works too: its src/ and bench/ are
# searched). `make_bench_database` is taken from REF_BIN_DIR, else from NEW_BIN_DIR, and makes the
# generated databases once; every other input is made once as well, with REF's kelsor-db, so both
# builds read the very same files.
#
# Each case is a command file run by both builds in turn, in the same folder (so every message
# names the same paths). Compared: the result file, the progress file and the semaphore file
# (each present or absent, then byte for byte), the exit status, and every other file left in the
# folder (a temporary file left behind counts). Nothing is masked but the process id in the name
# of a temporary file that a killed run leaves: none of the files holds a time or a process id. Standard error is compared too, but a
# difference there is only a note (message texts may change on purpose); `kelsor-db` cases compare
# the database files it builds, its standard output and its exit status.
#
# Cases: every option bit that changes the search and every layout bit, alone and combined; the
# bundled examples, the test fixtures (SD, Lexiform, a database), a file of query atoms and bonds,
# charges, isotopes, stereo marks, explicit hydrogens and two components, each in both roles and
# against itself; generated databases (several thousand molecules) and damaged copies (cut data
# file, cut index, bytes overwritten inside records and inside the index); one and two threads
# (KELSOR_THREADS); direct (transposed) output forced by KELSOR_MATRIX_BYTE_LIMIT=1; a stop file
# present from the start, a kill right before an output is renamed into place (the batch mode's
# test hook), and a stop file that appears after the Nth progress update (an
# LD_PRELOAD shim, built with cc, writes it when the Nth progress file is renamed into place: the
# run polls it before the next substructure, so the partial result is deterministic).
#
# Prints one line per case (same / DIFFER) and a summary; exit status 1 when any case differs,
# naming the file and its first differing line. Outputs of a differing case stay in
# WORK_DIR/out/CASE/{ref,new}. A WORK_DIR given is reused (its inputs are made again).
# COMPARE_ONLY=REGEX runs only the cases whose names match (for example 'stop|direct').
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  sed -n '2,/^set /p' "$0" | sed -n 's/^# \{0,1\}//p' >&2
  exit 2
fi

absolute() { (cd "$1" 2>/dev/null && pwd) || { echo "compare_outputs: no folder $1" >&2; exit 2; }; }
ref_dir="$(absolute "$1")" || exit 2
new_dir="$(absolute "$2")" || exit 2
if [ $# -eq 3 ]; then
  mkdir -p "$3" && work="$(absolute "$3")" || exit 2
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# program DIR NAME: the path of the program NAME in DIR, DIR/src or DIR/bench.
program() {
  local candidate
  for candidate in "$1/$2" "$1/src/$2" "$1/bench/$2"; do
    [ -x "$candidate" ] && [ -f "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}
ref_kelsor="$(program "$ref_dir" kelsor)" || { echo "compare_outputs: no kelsor in $ref_dir" >&2; exit 2; }
new_kelsor="$(program "$new_dir" kelsor)" || { echo "compare_outputs: no kelsor in $new_dir" >&2; exit 2; }
ref_db="$(program "$ref_dir" kelsor-db)" || { echo "compare_outputs: no kelsor-db in $ref_dir" >&2; exit 2; }
new_db="$(program "$new_dir" kelsor-db)" || { echo "compare_outputs: no kelsor-db in $new_dir" >&2; exit 2; }
maker="$(program "$ref_dir" make_bench_database || program "$new_dir" make_bench_database)" ||
  { echo "compare_outputs: no make_bench_database in $ref_dir or $new_dir" >&2; exit 2; }

in="$work/in"
run="$work/run"
out="$work/out"
rm -rf "$in" "$run" "$out"
mkdir -p "$in" "$out"

# ---------------------------------------------------------------------------------------------
# Inputs

cp "$root/examples/fragments.sdf" "$root/examples/molecules.sdf" "$in/"
cp "$root/tests/data/library.lxf" "$root/tests/data/database/three.SLB" "$root/tests/data/database/three.IDN" "$in/"
cp "$root/tests/data/app/refused_after_three.sdf" "$root/tests/data/app/too_many_atoms_after_two.sdf" "$in/"
cp "$root/tests/data/element/five.elm" "$root/bench/data/fragments40.sdf" "$in/"
cp "$root"/tests/data/fuzz-regressions/slow-search/*.sdf "$in/"

# atom X Y SYMBOL MASS_DIFF CHARGE_CODE PARITY / bond A B TYPE STEREO: V2000 lines.
atom() { printf '%10.4f%10.4f%10.4f %-3s%2d%3d%3d  0  0  0  0  0  0  0  0  0\n' "$1" "$2" 0 "$3" "$4" "$5" "$6"; }
bond() { printf '%3d%3d%3d%3d\n' "$1" "$2" "$3" "$4"; }
# record NAME ATOMS BONDS, then the atom and bond lines on standard input.
record() {
  printf '%s\n  compare\n\n%3d%3d  0  0  0  0  0  0  0  0999 V2000\n' "$1" "$2" "$3"
  cat
  printf 'M  END\n$$$$\n'
}
# Ten records with what the search options look at: query atoms (A, Q) and query bonds (5..8),
# aromatic bonds, charges, a radical, isotopes, explicit hydrogens, stereo parities, two
# components, triple bonds.
{
  record "aromatic benzene" 6 6 <<EOF
$(for i in 0 1 2 3 4 5; do atom "$i" "$((i % 2))" C 0 0 0; done)
$(for i in 1 2 3 4 5 6; do bond "$i" $((i % 6 + 1)) 4 0; done)
EOF
  record "A single-or-double O" 3 2 <<EOF
$(atom 0 0 A 0 0 0)
$(atom 1 0 O 0 0 0)
$(atom 2 1 C 0 0 0)
$(bond 1 2 5 0)
$(bond 2 3 1 0)
EOF
  record "C any Q" 3 2 <<EOF
$(atom 0 0 C 0 0 0)
$(atom 1 0 Q 0 0 0)
$(atom 2 0 C 0 0 0)
$(bond 1 2 8 0)
$(bond 1 3 6 0)
EOF
  record "tetramethylammonium" 5 4 <<EOF
$(atom 0 0 N 0 3 0)
$(atom 1 0 C 0 0 0)
$(atom -1 0 C 0 0 0)
$(atom 0 1 C 0 0 0)
$(atom 0 -1 C 0 0 0)
$(bond 1 2 1 0)
$(bond 1 3 1 0)
$(bond 1 4 1 0)
$(bond 1 5 1 0)
EOF
  record "13C methanol with hydrogens" 6 5 <<EOF
$(atom 0 0 C 1 0 0)
$(atom 1 0 O 0 0 0)
$(atom 2 0 H 0 0 0)
$(atom -1 0 H 0 0 0)
$(atom 0 1 H 0 0 0)
$(atom 0 -1 H 0 0 0)
$(bond 1 2 1 0)
$(bond 2 3 1 0)
$(bond 1 4 1 0)
$(bond 1 5 1 0)
$(bond 1 6 1 0)
EOF
  record "stereo parity 1" 5 4 <<EOF
$(atom 0 0 C 0 0 1)
$(atom 1 0 F 0 0 0)
$(atom -1 0 Cl 0 0 0)
$(atom 0 1 Br 0 0 0)
$(atom 0 -1 C 0 0 0)
$(bond 1 2 1 0)
$(bond 1 3 1 0)
$(bond 1 4 1 0)
$(bond 1 5 1 0)
EOF
  record "stereo parity 2" 5 4 <<EOF
$(atom 0 0 C 0 0 2)
$(atom 1 0 F 0 0 0)
$(atom -1 0 Cl 0 0 0)
$(atom 0 1 Br 0 0 0)
$(atom 0 -1 C 0 0 0)
$(bond 1 2 1 0)
$(bond 1 3 1 0)
$(bond 1 4 1 0)
$(bond 1 5 1 0)
EOF
  record "ethane and water" 3 1 <<EOF
$(atom 0 0 C 0 0 0)
$(atom 1 0 C 0 0 0)
$(atom 4 4 O 0 0 0)
$(bond 1 2 1 0)
EOF
  record "radical and double-or-aromatic" 4 3 <<EOF
$(atom 0 0 C 0 4 0)
$(atom 1 0 C 0 0 0)
$(atom 2 0 O 0 5 0)
$(atom 3 0 N 0 0 0)
$(bond 1 2 7 0)
$(bond 2 3 1 0)
$(bond 2 4 2 0)
EOF
  record "acetonitrile" 3 2 <<EOF
$(atom 0 0 C 0 0 0)
$(atom 1 0 C 0 0 0)
$(atom 2 0 N 0 0 0)
$(bond 1 2 1 0)
$(bond 2 3 3 0)
EOF
} >"$in/features.sdf"

made() { "$@" >"$work/make.log" 2>&1 || { echo "compare_outputs: making an input failed: $*" >&2; cat "$work/make.log" >&2; exit 2; }; }
made "$maker" "$in/generated" 3000
made "$maker" "$in/small" 300 7
(cd "$in" && made "$ref_db" create --quiet features_db features.sdf) || exit 2
(cd "$in" && made "$ref_db" create --quiet fragments40_db fragments40.sdf) || exit 2
(cd "$in" && made "$ref_db" create --quiet molecules_db molecules.sdf) || exit 2
(cd "$in" && made "$ref_db" create --quiet library_db library.lxf) || exit 2

# damaged COPY HOW...: a copy of the generated database, then each HOW applied to it
# (cut-data BYTES, cut-index BYTES, data OFFSET HEXBYTES, index OFFSET HEXBYTES).
damaged() {
  local name="$1"
  shift
  cp "$in/generated.SLB" "$in/$name.SLB"
  cp "$in/generated.IDN" "$in/$name.IDN"
  while [ $# -gt 0 ]; do
    case "$1" in
      cut-data) truncate -s "$2" "$in/$name.SLB" ;;
      cut-index) truncate -s "$2" "$in/$name.IDN" ;;
      data | index)
        local file="$in/$name.SLB"
        [ "$1" = index ] && file="$in/$name.IDN"
        printf "$(echo "$3" | sed 's/../\\x&/g')" | dd of="$file" bs=1 seek="$2" conv=notrunc status=none
        ;;
    esac
    shift 3
  done
}
# position N: the data file offset of the length prefix of entry N (0-based), from the index.
position() {
  local packed
  packed=$(od -An -t u4 -j $(($1 * 8 + 4)) -N 4 "$in/generated.IDN" | tr -d ' ')
  echo $(((packed / 16384 - 1) * 16384 + packed % 16384 - 1))
}
data_size=$(stat -c %s "$in/generated.SLB")
index_size=$(stat -c %s "$in/generated.IDN")
damaged cut_data cut-data $((data_size / 2 + 777)) x
damaged cut_data_block cut-data $((data_size - 16384)) x
damaged cut_index cut-index $((index_size / 2 + 3)) x
damaged record_ff data $(($(position 1500) + 50)) ffffffffffffffffffffffffffffffff
damaged record_zero data $(($(position 700) + 46)) 0000000000000000
damaged record_length data "$(position 2200)" ff7f
damaged atom_codes data $(($(position 1234) + 48)) 7f80818283848586
damaged index_position index $((2500 * 8 + 4)) ffffff7f
damaged index_order index $((100 * 8)) 00000000

# The shim that writes a stop file after the Nth progress update.
shim=""
if command -v cc >/dev/null; then
  cat >"$work/stop_shim.c" <<'EOF'
// Renames the file $COMPARE_STOP_SOURCE onto stop.txt in the current folder right after the
// $COMPARE_STOP_AFTER-th rename (or swap of names) onto a file named progress.txt.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int renames;

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const int result = real(from, to);
  const char* base = strrchr(to, '/');
  base = base ? base + 1 : to;
  const char* after = getenv("COMPARE_STOP_AFTER");
  if (result == 0 && after && strcmp(base, "progress.txt") == 0 && ++renames == atoi(after)) {
    const char* source = getenv("COMPARE_STOP_SOURCE");
    if (source) real(source, "stop.txt");
  }
  return result;
}

// A file put in place of another by swapping the two names counts as renamed onto it.
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (!real) real = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
  const int result = real(fromDir, from, toDir, to, flags);
  const char* base = strrchr(to, '/');
  base = base ? base + 1 : to;
  const char* after = getenv("COMPARE_STOP_AFTER");
  if (result == 0 && after && strcmp(base, "progress.txt") == 0 && ++renames == atoi(after)) {
    const char* source = getenv("COMPARE_STOP_SOURCE");
    if (source) rename(source, "stop.txt");
  }
  return result;
}
EOF
  cc -shared -fPIC -O2 -o "$work/stop_shim.so" "$work/stop_shim.c" -ldl 2>"$work/shim.log" && shim="$work/stop_shim.so"
fi
[ -n "$shim" ] || echo "compare_outputs: no C compiler for the stop shim; the cases that stop midway are left out" >&2

# ---------------------------------------------------------------------------------------------
# Running and comparing (few processes per case: the machine may be loaded)

shopt -s dotglob nullglob
cases=0
differ=0
notes=0

# shown FILE LINE: that line of the file, control characters made visible, cut at 100 characters.
shown() { sed -n "$2p" "$1" | cat -v | cut -c1-100; }

# first_difference REF NEW: "line N: ref '...' new '...'" for two files that differ.
first_difference() {
  local line
  line=$(cmp "$1" "$2" 2>/dev/null | sed -n 's/.*line \([0-9]*\).*/\1/p')
  if [ -z "$line" ]; then  # one file is a prefix of the other
    echo "one file ends before the other ($(stat -c %s "$1") / $(stat -c %s "$2") bytes)"
    return
  fi
  echo "line $line: ref '$(shown "$1" "$line")' new '$(shown "$2" "$line")'"
}

# compare_case NAME: compares what the two sides left in $out/NAME/{ref,new}; standard error
# (the file .stderr) only gives a note.
compare_case() {
  local name="$1" problems=() line file
  cases=$((cases + 1))
  while IFS= read -r line; do
    case "$line" in
      "Only in $out/$name/ref"*) problems+=("${line##*: }: only the reference left it") ;;
      "Only in $out/$name/new"*) problems+=("${line##*: }: only the new build left it") ;;
      Files*)
        file="${line#Files $out/$name/ref/}"
        file="${file%% and *}"
        if [ "$file" = .stderr ]; then
          notes=$((notes + 1))
          echo "note    $name: standard error $(first_difference "$out/$name/ref/$file" "$out/$name/new/$file")"
        elif [ "$file" = .status ]; then  # the exit status first: it says most
          problems=("exit status: ref $(<"$out/$name/ref/$file") new $(<"$out/$name/new/$file")" "${problems[@]}")
        else
          problems+=("$file $(first_difference "$out/$name/ref/$file" "$out/$name/new/$file")")
        fi
        ;;
    esac
  done < <(diff -rq "$out/$name/ref" "$out/$name/new")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "same    $name"
    rm -rf "${out:?}/$name"
  else
    differ=$((differ + 1))
    echo "DIFFER  $name: ${problems[0]}"
    local more
    for more in "${problems[@]:1}"; do echo "        $name: $more"; done
  fi
}

# chosen NAME: whether the case is run (COMPARE_ONLY, an extended regular expression, picks cases).
chosen() { [ -z "${COMPARE_ONLY:-}" ] || [[ "$1" =~ $COMPARE_ONLY ]]; }

# keep SIDE NAME STATUS: records the exit status, gives a temporary file left in $run the name
# .NAME.PID.N.tmp (its process id masked; its content is compared), then moves $run to
# $out/NAME/SIDE.
keep() {
  local entry
  for entry in "$run"/.*.tmp; do
    [[ "${entry##*/}" =~ ^(.*)\.[0-9]+\.([0-9]+)\.tmp$ ]] && mv "$entry" "$run/${BASH_REMATCH[1]}.PID.${BASH_REMATCH[2]}.tmp"
  done
  echo "$3" >"$run/.status"
  mkdir -p "$out/$2"
  mv "$run" "$out/$2/$1"
}

# kelsor_case NAME THREADS SUBSTR STRUCTURE PARAM [VAR=VALUE...]: one batch run of both builds.
# STRUCTURE "-" leaves the key out (the set against itself). The globals stop_text (a stop file
# there from the start; "-" none) and stop_after / stop_after_text (a stop file after that
# progress update) add a stop, their texts as printf %b reads them; extra_lines adds lines to the
# command file. The run's folder keeps only the outputs: the inputs are read from ../in.
stop_text="-"
stop_after=""
stop_after_text="1"
extra_lines=""
kelsor_case() {
  local name="$1" threads="$2" substr="$3" structure="$4" param="$5" side binary status
  shift 5
  chosen "$name" || return 0
  for side in ref new; do
    binary="$ref_kelsor"
    [ "$side" = new ] && binary="$new_kelsor"
    mkdir "$run" || exit 2
    {
      echo "Substr File=../in/$substr"
      [ "$structure" != - ] && echo "Structure File=../in/$structure"
      echo "Result File=result.txt"
      echo "S-Matrix Param=$param"
      echo "Progress File=progress.txt"
      echo "Stop File=stop.txt"
      echo "Sem End File=ready.txt"
      [ -n "$extra_lines" ] && printf '%s\n' "$extra_lines"
    } >"$run/job.cmd"
    [ "$stop_text" != - ] && printf '%b' "$stop_text" >"$run/stop.txt"
    [ -n "$stop_after" ] && printf '%b' "$stop_after_text" >"$run/.compare-stop"
    (
      cd "$run" || exit 2
      export KELSOR_THREADS="$threads"
      for setting in "$@"; do export "${setting?}"; done
      [ -n "$stop_after" ] && export LD_PRELOAD="$shim" COMPARE_STOP_AFTER="$stop_after" COMPARE_STOP_SOURCE=.compare-stop
      timeout 300 "$binary" job.cmd >.stdout 2>.stderr  # not exec: the shell's "Killed" goes below
    ) 2>/dev/null
    status=$?
    keep "$side" "$name" "$status"
  done
  compare_case "$name"
}

# db_case NAME ARGS...: one kelsor-db command of both builds in a folder holding the inputs (as
# links); a database it builds is compared file by file.
db_case() {
  local name="$1" side binary status entry
  shift
  chosen "$name" || return 0
  for side in ref new; do
    binary="$ref_db"
    [ "$side" = new ] && binary="$new_db"
    mkdir "$run" || exit 2
    (cd "$run" && timeout 300 "$binary" "$@" >.stdout 2>.stderr) </dev/null 2>/dev/null
    status=$?
    keep "$side" "$name" "$status"
  done
  compare_case "$name"
}

# ---------------------------------------------------------------------------------------------
# Cases

layout_words=(0 1 2 4 16 32 48 64 96 80 112 7 23 39 71 119)
# 256 all matches, 512 identity, 1024 exact neighbour counts, 2048 components, 4096 property
# bits, 8192 (a bit no option uses), 16384 atom labels, 32768 and beyond read as 32767.
search_words=(256 512 768 1024 1536 2048 4096 8192 16384 3072 6144 20480 30464 32512 535 2071 4119 16407 32767 -1 -5)

# Layout words change no search: examples and the generated database on one thread. Search words:
# the examples, the query file against itself, and the generated database on one and two threads
# (its 3000 rows are split over the threads; a set of 10 is not).
echo "== option words"
for word in "${layout_words[@]}" "${search_words[@]}"; do
  kelsor_case "examples/opt$word" 1 fragments.sdf molecules.sdf "$word"
  kelsor_case "generated/opt$word/t1" 1 fragments40_db.SLB generated.SLB "$word"
done
for word in "${search_words[@]}"; do
  kelsor_case "features/opt$word" 1 features.sdf - "$word"
  kelsor_case "generated/opt$word/t2" 2 fragments40_db.SLB generated.SLB "$word"
done

echo "== inputs in both roles and against themselves"
inputs=(fragments.sdf molecules.sdf library.lxf three.SLB features.sdf features_db.SLB molecules_db.SLB
  library_db.SLB fragments40.sdf fragments40_db.SLB small.SLB refused_after_three.sdf
  too_many_atoms_after_two.sdf all-matches-8x8.sdf nine-leaf-star-10x10.sdf options-8c-6x6.sdf)
for input in "${inputs[@]}"; do
  kelsor_case "roles/$input/self/opt23" 1 "$input" - 23
  kelsor_case "roles/$input/self/opt30999" 2 "$input" - 30999
  kelsor_case "roles/$input/vs-molecules" 1 "$input" molecules.sdf 23
  kelsor_case "roles/$input/vs-features" 2 "$input" features.sdf 30999
  kelsor_case "roles/features-vs/$input" 1 features.sdf "$input" 30999
done
for input in features.sdf three.SLB all-matches-8x8.sdf; do
  kelsor_case "roles/$input/named-twice" 1 "$input" "$input" 8484
done
kelsor_case "roles/small-vs-generated" 2 small.SLB generated.SLB 23
kelsor_case "roles/generated-vs-molecules" 2 generated.SLB molecules.sdf 7
extra_lines="Threads=2"
kelsor_case "roles/threads-key" 1 fragments40_db.SLB generated.SLB 30999
extra_lines="Elementtable=../in/five.elm"
kelsor_case "roles/element-file" 1 fragments.sdf molecules.sdf 23
extra_lines=""

echo "== damaged databases"
for copy in cut_data cut_data_block cut_index record_ff record_zero record_length atom_codes index_position index_order; do
  for threads in 1 2; do
    kelsor_case "damaged/$copy/structures/t$threads" "$threads" fragments40_db.SLB "$copy.SLB" 23
  done
  kelsor_case "damaged/$copy/substructures" 1 "$copy.SLB" molecules.sdf 7
done
kelsor_case "damaged/record_ff/self" 2 record_ff.SLB - 64

echo "== direct (transposed) output"
for word in 0 1 2 4 7 23 39 64 119 535 2071 30999; do
  kelsor_case "direct/examples/opt$word" 1 fragments.sdf molecules.sdf "$word" KELSOR_MATRIX_BYTE_LIMIT=1
  for threads in 1 2; do
    kelsor_case "direct/generated/opt$word/t$threads" "$threads" fragments40_db.SLB generated.SLB "$word" KELSOR_MATRIX_BYTE_LIMIT=1
  done
done
kelsor_case "direct/damaged" 2 fragments40_db.SLB record_ff.SLB 23 KELSOR_MATRIX_BYTE_LIMIT=1

echo "== stop files"
for text in '1\n' '1\r\n' '1' '1 \n' '0\n' '' '\0' '\n1\n'; do
  label=$(printf '%s' "$text" | tr -c 'a-zA-Z0-9' '_')
  [ -z "$text" ] && label=empty
  stop_text="$text"
  kelsor_case "stop-at-start/$label" 1 fragments40_db.SLB generated.SLB 23
  kelsor_case "stop-at-start/$label/direct" 2 fragments40_db.SLB generated.SLB 23 KELSOR_MATRIX_BYTE_LIMIT=1
done
stop_text="-"
# A run killed right before it renames an output into place (the variable is the test hook of the
# batch mode): no semaphore file, and the temporary file stays.
for output in progress.txt result.txt ready.txt; do
  kelsor_case "killed-before-rename/$output" 2 fragments40_db.SLB generated.SLB 23 KELSOR_TEST_STOP_BEFORE_RENAME="$output"
done
if [ -n "$shim" ]; then
  for after in 1 3 39 40; do
    for text in '1\n' '0\n'; do
      stop_after="$after"
      stop_after_text="$text"
      label=$(printf '%s' "$text" | tr -c 'a-zA-Z0-9' '_')
      kelsor_case "stop-after-$after/$label" 1 fragments40_db.SLB generated.SLB 23
      kelsor_case "stop-after-$after/$label/direct" 2 fragments40_db.SLB generated.SLB 23 KELSOR_MATRIX_BYTE_LIMIT=1
      kelsor_case "stop-after-$after/$label/examples" 2 fragments.sdf molecules.sdf 7
    done
  done
  stop_after=""
fi

echo "== kelsor-db"
for input in molecules.sdf fragments40.sdf features.sdf library.lxf refused_after_three.sdf too_many_atoms_after_two.sdf \
  all-matches-8x8.sdf options-8c-6x6.sdf; do
  db_case "db/create/$input" create built "../in/$input"
done
db_case "db/create/several" create built ../in/molecules.sdf ../in/library.lxf ../in/fragments.sdf
made "$maker" --sdf "$in/generated.sdf" 3000
db_case "db/create/generated.sdf" create --quiet built ../in/generated.sdf
for base in generated features_db library_db three cut_data cut_index record_ff record_length atom_codes index_position index_order; do
  for command in list info check; do
    db_case "db/$command/$base" "$command" "../in/$base"
  done
done

echo
echo "compare_outputs: $cases cases, $((cases - differ)) same, $differ differ, $notes with a different standard error"
echo "  reference: $ref_kelsor"
echo "  new:       $new_kelsor"
[ "$differ" -eq 0 ] || { echo "  outputs of the differing cases: $out"; exit 1; }
exit 0
