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
