#!/usr/bin/env bash
# How close unibench's hot loop runs to the limit its own instructions set, on each SIMD
# target this x86-64 processor runs; with --against, beside another build of it.
#
# The instructions are counted from the built loop (objdump of each target's
# twist_and_tally_words_kernel; of its innermost loops, the one with the most
# instructions). Loads, stores and register copies take a dispatch slot but no pipe; a
# compare and its branch count once. The limit in cycles per draw is the largest of the
# bounds of the processor's model (in the awk that prints each row; the probes behind them
# in docs/performance.md), divided by the draws per pass of the loop: zen4 (AMD family 25,
# models 0x10-0x1F, 0x60-0x7F, 0xA0-0xAF; Zen 3 has none, as none was probed), zen5 (AMD
# family 26), or unknown (no limit, only the counts and the measured cycles). A share above
# 100 % means the model is wrong for this loop, and is flagged.
# The cycles per draw come from draws_bench, read against its clock_cycle
# benchmark (a chain of dependent additions, one cycle each). Each repetition is one run of
# the benchmark over every target; with --against, the two builds' runs alternate.
# KERNEL_LIMITS_LIST=1 lists each counted instruction and its class on standard error.
#
# Usage: bench/kernel_limits.sh [--build DIR] [--against DIR] [--repetitions N]
#                               [--cpu CORE] [--model zen4|zen5|unknown]
#                               [--targets 'AVX3 AVX2 ...']
set -euo pipefail

die() { echo "kernel_limits: $*" >&2; exit 1; }

build=build/release
against=
repetitions=15
cpu=
model=
targets=
while (($#)); do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --against) against="$2"; shift 2 ;;
    --repetitions) repetitions="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    --model) model="$2"; shift 2 ;;
    --targets) targets="$2"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done

object="$build/sources/CMakeFiles/mt19937_source.dir/mt19937/mt19937_kernels_highway.cpp.o"
bench="$build/bench/draws_bench"
[[ -f "$object" ]] || die "missing $object (build the release preset first)"
[[ -x "$bench" ]] || die "missing $bench (Google Benchmark needed)"
if [[ -n "$against" ]]; then
  against_bench="$against/bench/draws_bench"
  # Builds before draws_bench had these benchmarks in kernel_targets_bench.
  [[ -x "$against_bench" ]] || against_bench="$against/bench/kernel_targets_bench"
  [[ -x "$against_bench" ]] || die "missing $against/bench/draws_bench (or kernel_targets_bench)"
fi

# The processor as the built rangebench names it ("NAME, VENDOR family F model M"), and the
# model from its family and model numbers.
rangebench="$build/programs/rangebench/rangebench"
[[ -x "$rangebench" ]] || die "missing $rangebench (build the release preset first)"
processor=$("$rangebench" --processor) || die "$rangebench --processor failed"
if [[ -z "$model" ]]; then
  model=unknown
  if [[ "$processor" =~ ,\ AuthenticAMD\ family\ ([0-9]+)\ model\ ([0-9]+)$ ]]; then
    family=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]}
    if ((family == 25 && ((number >= 0x10 && number <= 0x1F) ||
        (number >= 0x60 && number <= 0x7F) || (number >= 0xA0 && number <= 0xAF)))); then
      model=zen4
    elif ((family == 26)); then
      model=zen5
    fi
  fi
fi
[[ "$model" =~ ^(zen4|zen5|unknown)$ ]] || die "unknown model $model"
if [[ -z "$targets" ]]; then
  targets=$("$bench" --benchmark_list_tests | sed -n 's|^mt19937_bulk/||p' |
            grep -v one_draw | tr '\n' ' ')
fi

# "lanes counts..." for one target's hot loop: see the END block for the counts.
count_loop() {
  local symbol
  symbol=$(nm "$object" | awk -v t="N_$1" '$3 ~ t "L28twist_and_tally_words_kernel" { print $3 }')
  [[ -n "$symbol" ]] || die "no kernel for target $1 in $object"
  objdump -d --no-show-raw-insn --disassemble="$symbol" "$object" |
  awk '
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
      lanes = 1; split("", cnt)
      for (i = first; i <= last; i++) {
        split(text[i], f, /[ \t]+/)
        op = f[1]; args = f[2]
        if (op ~ /^j/) continue                      # fused with its compare
        cnt["dispatched"]++
        if (op ~ /^add/ && args ~ /^\$0x[0-9a-f]+,%r/) {  # the pointer steps
          step = hex(substr(args, 2, index(args, ",") - 2)) / 4
          if (step > lanes) lanes = step
        }
        vreg = args ~ /%[xyz]mm|%k[0-7]/
        if (op ~ /^v?mov/ && args !~ /\(/ && (args ~ /%[xyz]mm.*%[xyz]mm/ || args ~ /^%[re]/) &&
            args !~ /%k/ && op !~ /movmsk|^v?mov[dq]$/) {
          kind = "copy"                              # eliminated register copy
        } else if (op ~ /^v?mov(dq[au]|up|ap|[dq])/ && args ~ /\(/) {
          kind = vreg ? "vector_memory" : "scalar_memory"  # load or store
        } else if (!vreg) {
          kind = "scalar"
        } else if (op ~ /^kmov/ && args ~ /%[re]/ && args !~ /^%[re]/ || op ~ /movmsk|^v?pextr/ ||
                   op ~ /^v?mov[dq]$/ && args ~ /%[re][a-z0-9]+$/) {
          kind = "to_scalar"
        } else {
          kind = "vector"
          cnt["slots"] += (args ~ /%zmm/) ? 2 : 1
          if (op ~ /^v?ps(ll|rl|ra)v?[wdq]$|^vpro[lr]v?[dq]$/) kind = "shift"
          else if (op ~ /^v?pmul|^v?pmadd/) kind = "multiply"
          else if (op ~ /^vpcmp/ && args ~ /%k[0-7]$/ || op ~ /^vptestn?m|^vperm|^k/) kind = "mask"
          cnt["pipe"]++
        }
        cnt[kind]++
        if (ENVIRON["KERNEL_LIMITS_LIST"] != "") print kind "\t" text[i] > "/dev/stderr"
      }
      # Zen 4 counted every instruction on vector registers in the vector slots.
      cnt["slots"] += cnt["to_scalar"]
      print lanes, cnt["pipe"] + 0, cnt["shift"] + 0, cnt["multiply"] + 0, cnt["mask"] + 0,
            cnt["to_scalar"] + 0, cnt["copy"] + cnt["vector_memory"], cnt["scalar"] + 0,
            cnt["dispatched"] + 0, cnt["slots"] + 0
    }'
}

# Each repetition's per_draw and per_cycle (s), as JSON, one key a line.
read -ra target_list <<<"$targets"
filter="^(clock_cycle|mt19937_bulk/($(IFS='|'; echo "${target_list[*]}")))\$"
runner=()
[[ -n "$cpu" ]] && runner=(taskset -c "$cpu")
run_once() {
  "${runner[@]}" "$1" --benchmark_filter="$filter" \
    --benchmark_min_time=0.05 --benchmark_format=json 2>/dev/null
}
results=
against_results=
for ((r = 1; r <= repetitions; r++)); do
  results+=$(run_once "$bench")$'\n'
  [[ -z "$against" ]] || against_results+=$(run_once "$against_bench")$'\n'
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
printf 'Machine: %s, clock %.2f GHz (median of %d clock_cycle repetitions)\n' \
  "$processor" "$(awk -v c="$cycle_ns" 'BEGIN { print 1 / c }')" "$repetitions"
printf 'Limit model: %s.\n\n' "$model"
header='| target | draws per pass | vector ops (shifts, multiplications, mask ops) | scalar ops | dispatched | limit, cycles per draw (bound) | measured median (best) | median share of limit |'
rule='|---|---:|---:|---:|---:|---:|---:|---:|'
if [[ -n "$against" ]]; then
  header+=" $against, median | speed-up |"
  rule+='---:|---:|'
fi
echo "$header"
echo "$rule"
for target in "${target_list[@]}"; do
  read -r lanes vector shifts products masks to_scalar copies scalar dispatched slots \
    <<<"$(count_loop "$target")"
  read -r median best <<<"$(column_of "mt19937_bulk/$target" per_draw "$results" | median_min)"
  other=0
  if [[ -n "$against" ]]; then
    read -r other _ <<<"$(column_of "mt19937_bulk/$target" per_draw "$against_results" | median_min)"
  fi
  awk -v t="$target" -v l="$lanes" -v v="$vector" -v sh="$shifts" -v mu="$products" \
      -v ma="$masks" -v ts="$to_scalar" -v cp="$copies" -v s="$scalar" -v d="$dispatched" \
      -v z="$slots" -v model="$model" -v m="$median" -v b="$best" -v c="$cycle_ns" -v o="$other" '
    function bound(cycles, name) { if (cycles > limit) { limit = cycles; binding = name } }
    BEGIN {
    limit = 0
    if (model == "zen4") {
      bound(z / 4, "vector slots"); bound(s / 4, "scalar"); bound(d / 6, "dispatch")
    } else if (model == "zen5") {
      bound(v / 4, "vector pipes"); bound(sh / 2, "shift pipes"); bound(mu / 2, "multiply pipes")
      bound(ma / 2, "mask pipes"); bound((sh + ma) / 3, "shift and mask pipes")
      bound((mu + ma) / 3, "multiply and mask pipes"); bound(ts / 2, "moves to scalar")
      bound(s / 6, "scalar"); bound(d / 8, "dispatch"); bound((v + ts + cp) / 6, "vector dispatch")
    }
    printf "| %s | %d | %d (%d, %d, %d) | %d | %d |", t, l, v, sh, mu, ma, s, d
    if (limit > 0) printf " %.3f (%s) |", limit / l, binding
    else printf " none: model unknown |"
    printf " %.3f (%.3f) |", m / c, b / c
    share = 100 * limit / l / (m / c)
    if (limit > 0) printf " %.0f%%%s |", share, (share > 100) ? " (above 100 %: model error)" : ""
    else printf " |"
    if (o > 0) printf " %.3f | %.2fx |", o / c, o / m
    printf "\n" }'
done
echo
echo "Command: $0 --build $build${against:+ --against $against} --repetitions $repetitions${cpu:+ --cpu $cpu} --model $model"
