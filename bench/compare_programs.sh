#!/usr/bin/env bash
# Times the whole modbench/unibench programs of a SIMD build against a
# native-tuned scalar build (or another revision's build), interleaved, and
# prints medians and ratios.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/compare_programs.sh [options]

Builds the project twice (SIMD with run-time dispatch; scalar with
-O3 -march=native), then times each program of both builds, interleaved,
and prints a Markdown table of medians and the scalar/SIMD ratio.

Options:
  --build-dir DIR     work dir for the two builds (default: <repo>/build/compare)
  --runs N            timed runs per program and build (default: 5)
  --jobs N            parallel build jobs (default: 4)
  --programs WHICH    modbench, unibench or both (default: both)
  --skip-build        reuse the existing build dirs
  --avx2-only         build the SIMD side without its AVX-512 kernels, as on a
                      processor that has AVX2 only
  --other-rev REV     build the other side from git revision REV of this
                      repository instead of the working tree
  --other-simd        build the other side as the SIMD side is built (release,
                      run-time dispatch) instead of scalar -march=native
  -h, --help          show this help
EOF
}

die() { echo "compare_programs.sh: $*" >&2; exit 1; }
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$repo/build/compare"
runs=5
jobs=4
programs_opt="both"
skip_build=0
avx2_only=0
other_rev=""
other_simd=0
cmdline="$0"; (($#)) && cmdline+=$(printf " %q" "$@")

while (($#)); do
  case "$1" in
    --build-dir) (($# >= 2)) || die "--build-dir needs a value"; build_dir="$2"; shift 2 ;;
    --runs)      (($# >= 2)) || die "--runs needs a value"; runs="$2"; shift 2 ;;
    --jobs)      (($# >= 2)) || die "--jobs needs a value"; jobs="$2"; shift 2 ;;
    --programs)  (($# >= 2)) || die "--programs needs a value"; programs_opt="$2"; shift 2 ;;
    --skip-build) skip_build=1; shift ;;
    --avx2-only) avx2_only=1; shift ;;
    --other-rev) (($# >= 2)) || die "--other-rev needs a value"; other_rev="$2"; shift 2 ;;
    --other-simd) other_simd=1; shift ;;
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

simd_dir="$build_dir/simd"
scalar_dir="$build_dir/scalar"
common=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMODBIAS_BUILD_TESTS=OFF -DMODBIAS_BUILD_BENCHMARKS=OFF)
simd_flags=()
simd_label="SIMD"
if ((avx2_only)); then
  # Highway's AVX3 (256) and AVX3_DL (128) targets left out at compile time.
  simd_dir="$build_dir/simd-avx2"
  simd_flags=(-DCMAKE_CXX_FLAGS=-DHWY_DISABLED_TARGETS=384)
  simd_label="SIMD, AVX2 only"
fi

other_source="$repo"
other_label="scalar"
if [[ -n "$other_rev" ]]; then
  other_commit=$(git -C "$repo" rev-parse --verify "$other_rev^{commit}") ||
    die "no such revision: $other_rev"
  other_source="$build_dir/source-${other_commit:0:12}"
  scalar_dir="$build_dir/other-${other_commit:0:12}"
  other_label="${other_rev}"
fi
((other_simd)) && scalar_dir+="-simd"
if ((other_simd)); then other_label+=" SIMD"; else other_label+=" scalar"; fi

if ((!skip_build)); then
  echo "== configuring and building $simd_dir" >&2
  cmake -S "$repo" -B "$simd_dir" "${common[@]}" "${simd_flags[@]}" >&2
  cmake --build "$simd_dir" -j "$jobs" >&2
  if [[ -n "$other_rev" && ! -d "$other_source" ]]; then
    mkdir -p "$other_source"
    git -C "$repo" archive "$other_commit" | tar -x -C "$other_source"
  fi
  echo "== configuring and building $scalar_dir" >&2
  if ((other_simd)); then
    cmake -S "$other_source" -B "$scalar_dir" "${common[@]}" "${simd_flags[@]}" >&2
  else
    # The strongest scalar baseline: no SIMD kernels, but tuned for this CPU.
    cmake -S "$other_source" -B "$scalar_dir" "${common[@]}" -DMODBIAS_SIMD=OFF \
      -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" -DCMAKE_CXX_FLAGS="-march=native" >&2
  fi
  cmake --build "$scalar_dir" -j "$jobs" >&2
fi

for p in "${programs[@]}"; do
  for d in "$simd_dir" "$scalar_dir"; do
    [[ -x "$d/programs/$p/$p" ]] || die "missing binary $d/programs/$p/$p (drop --skip-build?)"
  done
done

declare -A times
timed=()
for p in "${programs[@]}"; do
  timed+=("$p.simd=$simd_dir/programs/$p/$p" "$p.other=$scalar_dir/programs/$p/$p")
done
time_interleaved "$runs" "${timed[@]}"

echo "| program | $simd_label median (s) | $other_label median (s) | other/SIMD |"
echo "|---|---:|---:|---:|"
for p in "${programs[@]}"; do
  ms=$(median_of "$p.simd")
  mo=$(median_of "$p.other")
  echo "| $p | $ms | $mo | $(ratio "$mo" "$ms") |"
done
echo
machine_line "$runs" "$cmdline"
