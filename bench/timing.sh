# shellcheck shell=bash
# Shared by the whole-program timing scripts (sourced, not run): one timed run, the median
# of a column of times, and the closing line about the machine. The caller defines `die`.

# Wall-clock seconds of one run of the program $1; its output is discarded, a failure ends
# the script.
time_run() {
  local bin="$1" t0 t1 rc=0
  [[ -x "$bin" ]] || die "missing binary $bin (drop --skip-build?)"
  t0=$(date +%s.%N)
  "$bin" >/dev/null || rc=$?
  t1=$(date +%s.%N)
  ((rc == 0)) || die "$bin exited with status $rc"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}

# The median of the numbers on standard input, one per line.
median() {
  sort -n | awk '{ v[NR] = $1 }
    END { if (NR % 2) printf "%.3f\n", v[(NR + 1) / 2];
          else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "Machine: <CPU>, <n> cores; median of <runs> runs; command: <command line>"
machine_line() {
  local runs="$1" cmdline="$2" cpu
  cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
  echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores; median of $runs runs; command: $cmdline"
}

# Times each KEY=BINARY argument once a round, for $1 rounds, interleaved so that drifts
# in the machine's load touch every build alike. times[KEY] (the caller's `declare -A
# times`) then holds one time a line.
time_interleaved() {
  local runs="$1" r entry t
  shift
  for ((r = 1; r <= runs; r++)); do
    for entry in "$@"; do
      t=$(time_run "${entry#*=}")
      times[${entry%%=*}]+="$t"$'\n'
      echo "round $r/$runs  ${entry%%=*}  $t s" >&2
    done
  done
}

# The median of times[$1].
median_of() { printf '%s' "${times[$1]}" | median; }

# $1 / $2 as "1.23x", or n/a.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "n/a" }'; }
