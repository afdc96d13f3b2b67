#!/usr/bin/env bash
# Fetches what the Windows (mingw-w64) presets build and Debian ships for Linux only:
# Highway's source package, unpacked into build/windows-deps/highway, which those presets
# build as part of the project (as they build GoogleTest from the sources that libgtest-dev
# installs). Fetched once, through a private apt configuration under
# build/windows-deps/apt made from the machine's own package sources with deb-src added;
# the machine's apt configuration, lists and cache are left as they are.
set -euo pipefail
deps="$(cd "$(dirname "$0")/.." && pwd)/build/windows-deps"
[[ -f "$deps/highway/CMakeLists.txt" ]] && exit 0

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
unpacked=("$deps"/source/highway-*/)
[[ -f "${unpacked[0]}CMakeLists.txt" ]] || { echo "windows-dependencies: no highway source unpacked" >&2; exit 1; }
mv "${unpacked[0]}" "$deps/highway"
