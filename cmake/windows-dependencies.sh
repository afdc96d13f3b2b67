#!/usr/bin/env bash
# Builds what the Windows (mingw-w64) presets link and Debian ships for Linux only:
# Highway from Debian's source package, GoogleTest from the sources that libgtest-dev
# installs, for every Windows toolchain file in cmake/ (*-w64-mingw32.cmake), or for the
# triplets named: cmake/windows-dependencies.sh [TRIPLET...]. Each goes to
# build/windows-deps/<triplet>/prefix, which that toolchain file searches. The source
# package is fetched once, through a private apt configuration under
# build/windows-deps/apt made from the machine's own package sources with deb-src added;
# the machine's apt configuration, lists and cache are left as they are.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
deps="$repo/build/windows-deps"
jobs="${JOBS:-2}"
triplets=("$@")
if ((${#triplets[@]} == 0)); then
  for toolchain in "$repo"/cmake/*-w64-mingw32.cmake; do
    triplets+=("$(basename "$toolchain" .cmake)")
  done
fi

highway_source() {
  find "$deps/source" -mindepth 1 -maxdepth 1 -type d -name 'highway-*' 2>/dev/null | head -n 1
}
if [[ ! -f "$deps/source/.complete" ]]; then
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  # The machine's own sources, as source-package entries.
  shopt -s nullglob
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$list" ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
  done
  apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1"
  )
  apt-get "${apt_options[@]}" update
  rm -rf "$deps/source"
  mkdir -p "$deps/source"
  (cd "$deps/source" && apt-get "${apt_options[@]}" source highway)
  touch "$deps/source/.complete"
fi
highway_source="$(highway_source)"
[[ -n "$highway_source" ]] || { echo "windows-dependencies: no highway source unpacked" >&2; exit 1; }

for triplet in "${triplets[@]}"; do
  prefix="$deps/$triplet/prefix"
  toolchain="$repo/cmake/$triplet.cmake"
  [[ -f "$toolchain" ]] || { echo "windows-dependencies: no $toolchain" >&2; exit 2; }
  if [[ -f "$prefix/.complete" ]]; then
    echo "windows-dependencies: $prefix is complete"
    continue
  fi
  # cmake/time64.cmake as in the project: a 64-bit time_t on 32-bit Windows too.
  common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
          -DCMAKE_PROJECT_INCLUDE="$repo/cmake/time64.cmake")
  cmake -S "$highway_source" -B "$deps/$triplet/highway-build" "${common[@]}" \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON -DHWY_WARNINGS_ARE_ERRORS=OFF
  cmake --build "$deps/$triplet/highway-build" -j "$jobs"
  cmake --install "$deps/$triplet/highway-build"

  cmake -S /usr/src/googletest -B "$deps/$triplet/googletest-build" "${common[@]}"
  cmake --build "$deps/$triplet/googletest-build" -j "$jobs"
  cmake --install "$deps/$triplet/googletest-build"
  touch "$prefix/.complete"
done
