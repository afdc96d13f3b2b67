#!/usr/bin/env bash
# How close unibench's hot loop runs to the limit its own instructions set, on each SIMD
# target this x86-64 processor runs; with --against, beside another build of it.
#
# The instructions are counted from the built loop (objdump of each target's
# twist_and_tally_words_kernel; of its innermost loops, the one with the most
# instructions). The limit in cycles per draw is the largest of
#   vector pipe slots / 4   (4 vector pipes; a 512-bit operation takes two slots on cores
#                            that split it, such as AMD's Zen 4),
#   scalar ALU operations / 4,
#   operations dispatched / 6 (a compare and its branch count once; loads, stores and
#                            register copies take a dispatch slot but no pipe),
# divided by the draws per pass of the loop. The cycles per draw come from
# kernel_targets_bench, read against its clock_cycle benchmark (a chain of dependent
# additions, one cycle each). Each repetition is one run of the benchmark over every
# target; with --against, the two builds' runs alternate. KERNEL_LIMITS_LIST=1 lists each
# counted instruction and its class on standard error.
#
# Usage: bench/kernel_limits.sh [--build DIR] [--against DIR] [--repetitions N]
#                               [--cpu CORE] [--zmm-slots N] [--targets 'AVX3 AVX2 ...']
set -euo pipefail

die() { echo "kernel_limits: $*" >&2; exit 1; }

build=build/release
against=
repetitions=15
cpu=
zmm_slots=
targets=
while (($#)); do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --against) against="$2"; shift 2 ;;
    --repetitions) repetitions="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    --zmm-slots) zmm_slots="$2"; shift 2 ;;
    --targets) targets="$2"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done

object="$build/sources/CMakeFiles/mt19937_source.dir/mt19937/mt19937_kernels.cpp.o"
bench="$build/bench/kernel_targets_bench"
[[ -f "$object" ]] || die "missing $object (build the release preset first)"
[[ -x "$bench" ]] || die "missing $bench (Google Benchmark needed)"
if [[ -n "$against" ]]; then
  [[ -x "$against/bench/kernel_targets_bench" ]] || die "missing $against/bench/kernel_targets_bench"
fi

# AMD family 25 (Zen 3 and 4) runs 512-bit operations as two halves.
if [[ -z "$zmm_slots" ]]; then
  zmm_slots=1
  if grep -q AuthenticAMD /proc/cpuinfo &&
     [[ $(awk -F': *' '/^cpu family/ { print $2; exit }' /proc/cpuinfo) == 25 ]]; then
    zmm_slots=2
  fi
fi
if [[ -z "$targets" ]]; then
  targets=$("$bench" --benchmark_list_tests | sed -n 's|^mt19937_bulk/||p' |
            grep -v one_draw | tr '\n' ' ')
fi

# "lanes vector_slots scalar dispatched" for one target's hot loop.
count_loop() {
  local symbol
  symbol=$(nm "$object" | awk -v t="N_$1" '$3 ~ t "28twist_and_tally_words_kernel" { print $3 }')
  [[ -n "$symbol" ]] || die "no kernel for target $1 in $object"
  objdump -d --no-show-raw-insn --disassemble="$symbol" "$object" |
  awk -v zmm="$zmm_slots" '
    function hex(h,   v, i) {
      sub(/^0x/, "", h); v = 0
      for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
      return v
    }
    /^ *[0-9a-f]+:\t/ {
      n++
      addr[n] = hex(substr($1, 1, length($1) - 1))
      line = $0; sub(/^ *[0-9a-f]+:\t/, "", line)
      text[n] = line
    }
    END {
      # The loops: backward conditional branches. Of the innermost ones (holding no branch
      # of another loop), keep the one with most instructions.
      loops = 0
      for (i = 1; i <= n; i++) {
        split(text[i], f, /[ \t]+/)
        if (f[1] ~ /^j/ && f[1] != "jmp" && hex(f[2]) < addr[i]) {
          for (s = i; s > 1 && addr[s] > hex(f[2]); s--) {}
          loops++; start[loops] = s; end[loops] = i
        }
      }
      best = 0
      for (a = 1; a <= loops; a++) {
        inner = 1
        for (b = 1; b <= loops; b++)
          if (b != a && end[b] >= start[a] && end[b] < end[a]) inner = 0
        size = end[a] - start[a] + 1
        if (inner && size >= best) { best = size; first = start[a]; last = end[a] }
      }
      if (best == 0) exit 1
      lanes = 1; vector = 0; scalar = 0; dispatched = 0
      for (i = first; i <= last; i++) {
        split(text[i], f, /[ \t]+/)
        op = f[1]; args = f[2]
        if (op ~ /^j/) continue                      # fused with its compare
        dispatched++
        if (op ~ /^add/ && args ~ /^\$0x[0-9a-f]+,%r/) {  # the pointer steps
          step = hex(substr(args, 2, index(args, ",") - 2)) / 4
          if (step > lanes) lanes = step
        }
        if (op ~ /^v?mov/ && args !~ /\(/ && (args ~ /%[xyz]mm.*%[xyz]mm/ || args ~ /^%[re]/) &&
            args !~ /%k/ && op !~ /movmsk|^v?mov[dq]$/) continue  # eliminated register copy
        if (op ~ /^v?mov(dq[au]|up|ap|[dq])/ && args ~ /\(/) continue  # load or store
        if (args ~ /%[xyz]mm|%k[0-7]/) { vector += (args ~ /%zmm/) ? zmm : 1; kind = "vector" }
        else { scalar++; kind = "scalar" }
        if (ENVIRON["KERNEL_LIMITS_LIST"] != "") print kind "\t" text[i] > "/dev/stderr"
      }
      print lanes, vector, scalar, dispatched
    }'
}

# Each repetition's per_draw and per_cycle (s), as JSON, one key a line.
read -ra target_list <<<"$targets"
filter="^(clock_cycle|mt19937_bulk/($(IFS='|'; echo "${target_list[*]}")))\$"
runner=()
[[ -n "$cpu" ]] && runner=(taskset -c "$cpu")
run_once() {
  "${runner[@]}" "$1/bench/kernel_targets_bench" --benchmark_filter="$filter" \
    --benchmark_min_time=0.05 --benchmark_format=json 2>/dev/null
}
results=
against_results=
for ((r = 1; r <= repetitions; r++)); do
  results+=$(run_once "$build")$'\n'
  [[ -z "$against" ]] || against_results+=$(run_once "$against")$'\n'
done

# "median min" of a column of numbers.
median_min() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4f %.4f\n", m, v[1] }'
}
# The counter $2 of each repetition of benchmark $1 in the results $3, in ns.
column_of() {
  awk -v want="\"$1\"," -v key="\"$2\":" '
    $1 == "\"name\":" { name = $2 }
    $1 == key && name == want { sub(/,$/, "", $2); printf "%.6f\n", $2 * 1e9 }
  ' <<<"$3"
}

read -r cycle_ns _ <<<"$(column_of clock_cycle per_cycle "$results" | median_min)"
cpu_name=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
printf 'Machine: %s, clock %.2f GHz (median of %d clock_cycle repetitions)\n' \
  "$cpu_name" "$(awk -v c="$cycle_ns" 'BEGIN { print 1 / c }')" "$repetitions"
printf 'A 512-bit operation counted as %d pipe slots.\n\n' "$zmm_slots"
header='| target | draws per pass | vector slots | scalar ops | dispatched | limit, cycles per draw | measured median (best) | median share of limit |'
rule='|---|---:|---:|---:|---:|---:|---:|---:|'
if [[ -n "$against" ]]; then
  header+=" $against, median | speed-up |"
  rule+='---:|---:|'
fi
echo "$header"
echo "$rule"
for target in "${target_list[@]}"; do
  read -r lanes vector scalar dispatched <<<"$(count_loop "$target")"
  read -r median best <<<"$(column_of "mt19937_bulk/$target" per_draw "$results" | median_min)"
  other=0
  if [[ -n "$against" ]]; then
    read -r other _ <<<"$(column_of "mt19937_bulk/$target" per_draw "$against_results" | median_min)"
  fi
  awk -v t="$target" -v l="$lanes" -v v="$vector" -v s="$scalar" -v d="$dispatched" \
      -v m="$median" -v b="$best" -v c="$cycle_ns" -v o="$other" 'BEGIN {
    limit = v / 4; if (s / 4 > limit) limit = s / 4; if (d / 6 > limit) limit = d / 6
    limit /= l
    printf "| %s | %d | %d | %d | %d | %.3f | %.3f (%.3f) | %.0f%% |",
           t, l, v, s, d, limit, m / c, b / c, 100 * limit / (m / c)
    if (o > 0) printf " %.3f | %.2fx |", o / c, o / m
    printf "\n" }'
done
echo
echo "Command: $0 --build $build${against:+ --against $against} --repetitions $repetitions${cpu:+ --cpu $cpu}"
