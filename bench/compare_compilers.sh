#!/usr/bin/env bash
# Times the whole programs of a GCC build against a clang build of the same revision
# (both release builds with the SIMD kernels), interleaved, and prints medians and ratios.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/compare_compilers.sh [options]

Builds the project with GCC and with clang (cmake/x86_64-linux-gnu-*.cmake), then times
each program of both builds, interleaved, and prints a Markdown table of medians and the
clang/GCC ratio.

Options:
  --build-dir DIR     work dir for the two builds (default: <repo>/build/compare-compilers)
  --runs N            timed runs per program and build (default: 5)
  --jobs N            parallel build jobs (default: 4)
  --programs WHICH    modbench, unibench or both (default: unibench)
  --skip-build        reuse the existing build dirs
  --avx2-only         build both without their AVX-512 kernels, as on a processor that
                      has AVX2 only
  -h, --help          show this help
EOF
}

die() { echo "compare_compilers.sh: $*" >&2; exit 1; }
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$repo/build/compare-compilers"
runs=5
jobs=4
programs_opt="unibench"
skip_build=0
avx2_only=0
cmdline="$0"; (($#)) && cmdline+=$(printf " %q" "$@")

while (($#)); do
  case "$1" in
    --build-dir) (($# >= 2)) || die "--build-dir needs a value"; build_dir="$2"; shift 2 ;;
    --runs)      (($# >= 2)) || die "--runs needs a value"; runs="$2"; shift 2 ;;
    --jobs)      (($# >= 2)) || die "--jobs needs a value"; jobs="$2"; shift 2 ;;
    --programs)  (($# >= 2)) || die "--programs needs a value"; programs_opt="$2"; shift 2 ;;
    --skip-build) skip_build=1; shift ;;
    --avx2-only) avx2_only=1; shift ;;
    -h|--help)   usage; exit 0 ;;
    *) usage >&2; die "unknown option: $1" ;;
  esac
done

[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive integer"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive integer"
case "$programs_opt" in
  modbench|unibench) programs=("$programs_opt") ;;
  both) programs=(modbench unibench) ;;
  *) die "--programs must be modbench, unibench or both" ;;
esac

flags=()
suffix=""
if ((avx2_only)); then
  # Highway's AVX3 (256) and AVX3_DL (128) targets left out at compile time.
  flags=(-DCMAKE_CXX_FLAGS=-DHWY_DISABLED_TARGETS=384)
  suffix="-avx2"
fi
compilers=(gcc clang)

if ((!skip_build)); then
  for compiler in "${compilers[@]}"; do
    dir="$build_dir/$compiler$suffix"
    echo "== configuring and building $dir" >&2
    cmake -S "$repo" -B "$dir" \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/x86_64-linux-gnu-$compiler.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DMODBIAS_BUILD_TESTS=OFF -DMODBIAS_BUILD_BENCHMARKS=OFF \
      "${flags[@]}" >&2
    cmake --build "$dir" -j "$jobs" >&2
  done
fi

declare -A times
timed=()
for p in "${programs[@]}"; do
  for compiler in "${compilers[@]}"; do
    timed+=("$p.$compiler=$build_dir/$compiler$suffix/programs/$p/$p")
  done
done
time_interleaved "$runs" "${timed[@]}"

echo "| program | GCC median (s) | clang median (s) | clang/GCC |"
echo "|---|---:|---:|---:|"
for p in "${programs[@]}"; do
  mg=$(median_of "$p.gcc")
  mc=$(median_of "$p.clang")
  echo "| $p | $mg | $mc | $(ratio "$mc" "$mg") |"
done
echo
machine_line "$runs" "$cmdline"
