# Shared by the S-matrix benchmarks: building, timing and statistics. Sourced, not run.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELSOR_BENCH_BUILD:-$root/build}"

build_kelsor() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 2 --target kelsor kelsor-db make_bench_database >/dev/null
}

# timed LABEL COMMAND...: runs the command under /usr/bin/time -v and appends
# "LABEL seconds peak_kb cpu_seconds" to $work/times.txt (wall clock, peak memory, user + system
# time). Output of the command goes to $work/LABEL.log.
timed() {
  local label="$1"
  shift
  /usr/bin/time -v "$@" >"$work/$label.log" 2>"$work/$label.time" || {
    echo "bench: $label failed, see $work/$label.log and $work/$label.time" >&2
    cat "$work/$label.time" >&2
    return 1
  }
  awk -v label="$label" '
    /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $NF }
    /User time \(seconds\)|System time \(seconds\)/ { cpu += $NF }
    END { printf "%s %.3f %d %.3f\n", label, s, kb, cpu }' "$work/$label.time" >>"$work/times.txt"
}

# stats LABEL: "min median max" of the seconds of every run named LABEL, and the largest peak.
stats() {
  awk -v label="$1" '$1 == label { t[++n] = $2; if ($3 > kb) kb = $3 }
    END {
      if (n == 0) exit 1
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      med = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      printf "%.3f %.3f %.3f %d\n", t[1], med, t[n], kb
    }' "$work/times.txt"
}

# cpu_stats LABEL: "min median max" of the CPU seconds (user + system) of every run named LABEL.
cpu_stats() {
  awk -v label="$1" '$1 == label { t[++n] = $4 }
    END {
      if (n == 0) exit 1
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      med = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      printf "%.3f %.3f %.3f\n", t[1], med, t[n]
    }' "$work/times.txt"
}

# command_file FRAGMENTS STRUCTURES THREADS OPTIONS: a batch command file in $work/job.cmd.
command_file() {
  cat >"$work/job.cmd" <<CMD
Substr File=$1
Structure File=$2
Result File=result.txt
S-Matrix Param=$4
Progress File=progress.txt
Stop File=stop.txt
Sem End File=ready.txt
Threads=$3
CMD
}
