#!/usr/bin/env bash
# Times the whole programs as they run on each class of x86-64 processor, on this one:
# the release build as it is, the same with Highway's AVX-512 targets (then also its AVX2
# target) left out at compile time, as on a processor without them, and the portable
# build without SIMD kernels. Interleaved runs; prints a Markdown table of medians.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: bench/processor_classes.sh [--runs N] [--jobs N] [--build-dir DIR] [--skip-build]
USAGE
}

die() { echo "processor_classes.sh: $*" >&2; exit 1; }
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$repo/build/classes"
runs=5
jobs=4
skip_build=0
cmdline="$0"; (($#)) && cmdline+=$(printf " %q" "$@")
while (($#)); do
  case "$1" in
    --runs) (($# >= 2)) || die "--runs needs a value"; runs="$2"; shift 2 ;;
    --jobs) (($# >= 2)) || die "--jobs needs a value"; jobs="$2"; shift 2 ;;
    --build-dir) (($# >= 2)) || die "--build-dir needs a value"; build_dir="$2"; shift 2 ;;
    --skip-build) skip_build=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown option: $1" ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive integer"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive integer"

# Highway's target bits: AVX3_DL 128, AVX3 256, AVX2 512.
classes=(avx512 avx2 sse4 portable)
declare -A label=(
  [avx512]="release build, every target this CPU runs (AVX-512)"
  [avx2]="release build, AVX-512 targets left out (HWY_DISABLED_TARGETS=384)"
  [sse4]="release build, AVX-512 and AVX2 left out (HWY_DISABLED_TARGETS=896)"
  [portable]="portable build (MODBIAS_SIMD=OFF), as without Highway"
)
declare -A flags=(
  [avx512]=""
  [avx2]="-DCMAKE_CXX_FLAGS=-DHWY_DISABLED_TARGETS=384"
  [sse4]="-DCMAKE_CXX_FLAGS=-DHWY_DISABLED_TARGETS=896"
  [portable]="-DMODBIAS_SIMD=OFF"
)

if ((!skip_build)); then
  for c in "${classes[@]}"; do
    echo "== building $build_dir/$c" >&2
    # shellcheck disable=SC2086  # flags[$c] is one word or none
    cmake -S "$repo" -B "$build_dir/$c" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DMODBIAS_BUILD_BENCHMARKS=OFF ${flags[$c]} >&2
    cmake --build "$build_dir/$c" -j "$jobs" --target modbench unibench >&2
  done
fi

declare -A times
timed=()
for c in "${classes[@]}"; do
  timed+=("$c.modbench=$build_dir/$c/programs/modbench/modbench"
          "$c.unibench=$build_dir/$c/programs/unibench/unibench")
done
time_interleaved "$runs" "${timed[@]}"

echo "| build | modbench median (s) | unibench median (s) |"
echo "|---|---:|---:|"
for c in "${classes[@]}"; do
  echo "| ${label[$c]} | $(median_of "$c.modbench") | $(median_of "$c.unibench") |"
done
echo
machine_line "$runs" "$cmdline"
