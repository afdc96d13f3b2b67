#!/usr/bin/env bash
# Times the whole programs of several builds ("sides"), interleaved run by run so that a
# drift in the machine's load touches every side alike, and prints a Markdown table of
# medians (min-max) with each side's ratio against the first side and the SIMD target
# each side's kernels dispatched to.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/time_programs.sh [options] SIDE...

A SIDE is a build: words joined by ',', e.g. release, avx2, clang,sse4, rev=v1.0,portable.
  release        the release build, Highway's targets dispatched at run time (the default)
  avx2 | sse4 | ssse3 | sse2
                 the release build with every Highway target above that one left out at
                 compile time, as on a processor of that class (HWY_DISABLED_TARGETS);
                 sse2 needs a Highway with an SSE2 target (Debian 13's 1.2.0, not 1.0.3)
  portable       no SIMD kernels (MODBIAS_SIMD=OFF)
  one-draw       bench/one_draw_program.cpp: each program's draws made one at a time
  native         -march=native (with portable: Highway 1.0.3 refuses a native baseline)
  clang          cmake/x86_64-linux-gnu-clang.cmake instead of the GCC toolchain file
  cxx=COMPILER   that C++ compiler instead of the toolchain file
  rev=REV        git revision REV of this repository (git archive) instead of the tree
Options:
  --runs N            timed runs of each program on each side (default 5)
  --cpu N             pin every timed run to core N (taskset)
  --jobs N            parallel build jobs (default 4)
  --programs WHICH    modbench, unibench or both (default both)
  --skip-build        time the builds already under build/timing/<side>
EOF
}
die() { echo "time_programs.sh: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || die "$1 not found: $2"; }

repo="$(cd "$(dirname "$0")/.." && pwd)"
runs=5 jobs=4 cpu="" programs=(modbench unibench) skip_build=0 sides=()
cmdline="bench/time_programs.sh${*:+ $*}"
while (($#)); do
  case "$1" in
    --runs|--cpu|--jobs|--programs) (($# >= 2)) || die "$1 needs a value" ;;&
    --runs) runs="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --programs) programs=("$2"); [[ "$2" != both ]] || programs=(modbench unibench); shift 2 ;;
    --skip-build) skip_build=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; die "unknown option: $1" ;;
    *) sides+=("$1"); shift ;;
  esac
done
((${#sides[@]})) || { usage >&2; die "name at least one side"; }
for n in "$runs" "$jobs"; do [[ "$n" =~ ^[1-9][0-9]*$ ]] || die "not a positive number: $n"; done
[[ -z "$cpu" || "$cpu" =~ ^[0-9]+$ ]] || die "--cpu takes a core number, not $cpu"
for p in "${programs[@]}"; do [[ "$p" == modbench || "$p" == unibench ]] || die "no program $p"; done
need cmake "install cmake"
runner=()
[[ -n "$cpu" ]] && { need taskset "install util-linux, or drop --cpu"; runner=(taskset -c "$cpu"); }

# Highway numbers its targets best first, one bit each: the targets above HWY_X are the
# bits below HWY_X's, HWY_X-1, whatever targets a Highway version has.
declare -A dir_of label_of prefix_of target_of times

# Sets dir_of, label_of and prefix_of for side $1 and, unless --skip-build, builds it.
prepare_side() {
  local side="$1" word source="$repo" toolchain="$repo/cmake/x86_64-linux-gnu-gcc.cmake"
  local dir="$repo/build/timing/${1//[^A-Za-z0-9.+,_-]/_}" cxx_flags="" args=() label=""
  local targets=(modbench unibench) prefix="" benchmarks=OFF compiler=g++ class=""
  local -a words
  IFS=, read -ra words <<<"$side"
  for word in "${words[@]}"; do
    case "$word" in
      release) label+=", release, run-time dispatch" ;;
      avx2|sse4|ssse3|sse2) class="${word^^}"
                       cxx_flags+=" -DHWY_DISABLED_TARGETS=HWY_$class-1"
                       label+=", targets above $class left out (HWY_DISABLED_TARGETS=HWY_$class-1)" ;;
      portable) args+=(-DMODBIAS_SIMD=OFF); label+=", portable (MODBIAS_SIMD=OFF)" ;;
      native) cxx_flags+=" -march=native"; label+=", -march=native" ;;
      one-draw) benchmarks=ON prefix="one_draw_" targets=(one_draw_modbench one_draw_unibench)
                args+=(-DCMAKE_REQUIRE_FIND_PACKAGE_benchmark=ON)
                label+=", one draw at a time (bench/one_draw_program.cpp)" ;;
      clang) need clang++ "install clang for the side $side"; label+=", clang"
             toolchain="$repo/cmake/x86_64-linux-gnu-clang.cmake" compiler=clang++ ;;
      cxx=*) need "${word#cxx=}" "no such compiler for the side $side"
             compiler="${word#cxx=}"
             toolchain="" args+=(-DCMAKE_CXX_COMPILER="$compiler"); label+=", $compiler" ;;
      rev=*) need git "install git for the side $side"
             local commit
             commit=$(git -C "$repo" rev-parse --verify -q "${word#rev=}^{commit}") ||
               die "no revision ${word#rev=} in $repo"
             source="$dir/source"; label+=", revision ${word#rev=} (${commit:0:12})"
             if ((!skip_build)); then
               rm -rf "$source"; mkdir -p "$source"
               git -C "$repo" archive "$commit" | tar -x -C "$source"
             fi ;;
      *) die "unknown word '$word' in the side $side (see --help)" ;;
    esac
  done
  # Highway 1.0.3 stops with "best baseline should be included in dynamic targets".
  if [[ "$cxx_flags" == *-march=native* && ",$side," != *,portable,* ]]; then
    die "the side $side: -march=native builds only without Highway here; add ,portable"
  fi
  if [[ "$class" == SSE2 ]] &&
     ! "$compiler" -E -dM -x c++ -include hwy/detect_targets.h /dev/null 2>/dev/null |
       grep -q '^#define HWY_SSE2 '; then
    die "the side $side: this Highway has no SSE2 target (1.0.3 has none, 1.2.0 has)"
  fi
  dir_of[$side]="$dir" prefix_of[$side]="$prefix" label_of[$side]="${label#, }"
  target_of[$side]=""
  if ((!skip_build)); then
    echo "== building $side in $dir" >&2
    # kernel_target, added to the build of any revision, prints the kernels' target.
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DMODBIAS_BUILD_BENCHMARKS="$benchmarks" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
      -DCMAKE_PROJECT_modulo_bias_benches_INCLUDE="$repo/bench/kernel_target.cmake" \
      -DCMAKE_CXX_FLAGS="${cxx_flags# }" "${args[@]}" >&2
    [[ -d "$dir/CMakeFiles/kernel_target.dir" ]] && targets+=(kernel_target)
    # rangebench names the processor, where the side's sources have it.
    [[ -f "$source/programs/rangebench/main.cpp" || -f "$source/tools/rangebench.cpp" ]] &&
      targets+=(rangebench)
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}" >&2
  fi
  [[ -x "$dir/kernel_target" ]] && target_of[$side]=$("${runner[@]}" "$dir/kernel_target")
  if [[ -n "$class" && "${target_of[$side]}" != "$class" ]]; then
    die "the side $side ran its kernels on ${target_of[$side]:-an unknown target}, not $class"
  fi
}

# The program $1 of side $2.
binary() {
  local d="${dir_of[$2]}"
  if [[ -n "${prefix_of[$2]}" ]]; then echo "$d/bench/one_draw_$1"; else echo "$d/programs/$1/$1"; fi
}

for side in "${sides[@]}"; do prepare_side "$side"; done
for p in "${programs[@]}"; do for side in "${sides[@]}"; do
  [[ -x $(binary "$p" "$side") ]] || die "missing $(binary "$p" "$side") (drop --skip-build?)"
done; done

for ((r = 1; r <= runs; r++)); do
  for p in "${programs[@]}"; do
    for side in "${sides[@]}"; do
      t0=$(date +%s.%N)
      "${runner[@]}" "$(binary "$p" "$side")" >/dev/null || die "$p of $side failed"
      t=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.4f", b - a }')
      times[$p.$side]+="$t "
      echo "run $r/$runs  $p  $side  $t s" >&2
    done
  done
done

# "median min max" of the times of $1.
stats() {
  tr ' ' '\n' <<<"${times[$1]}" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6f %.6f %.6f\n", m, v[1], v[NR] }'
}
header="| side | build | SIMD target |" rule="|---|---|---|"
for p in "${programs[@]}"; do header+=" $p median (min-max), s | vs ${sides[0]} |"; rule+="---:|---:|"; done
echo "$header"; echo "$rule"
for side in "${sides[@]}"; do
  row="| $side | ${label_of[$side]} | ${target_of[$side]:-not known} |"
  for p in "${programs[@]}"; do
    read -r m lo hi <<<"$(stats "$p.$side")"
    read -r first _ <<<"$(stats "$p.${sides[0]}")"
    row+=$(awk -v m="$m" -v lo="$lo" -v hi="$hi" -v first="$first" \
      'BEGIN { printf " %#.3g (%#.3g-%#.3g) | %.2fx |", m, lo, hi, m / first }')
  done
  echo "$row"
done
# The processor as the first side's rangebench that was built names it.
machine="a processor not named (no side built rangebench)"
for side in "${sides[@]}"; do
  for rangebench in "${dir_of[$side]}"/{programs/rangebench,tools}/rangebench; do
    if [[ -x "$rangebench" ]]; then
      machine=$("${runner[@]}" "$rangebench" --processor); break 2
    fi
  done
done
echo
echo "Machine: $machine; medians of $runs interleaved runs of each${cpu:+, pinned to core $cpu}."
echo "Command: $cmdline"
