#!/usr/bin/env bash
# Checks that scripts/setup.sh names, directly or through their hard dependencies, every Debian
# package that the configured build and the tests use. setup.sh installs without recommends, so
# a package that is only here because it was installed by hand, or as a recommendation, would be
# missing on a fresh machine.
#
# Usage: scripts/check-setup.sh BUILD_DIR
# What it looks at:
# - every CMake package configuration that the configure step loaded (the *_DIR entries of the
#   cache), and the compiler and the programs CMake found (FILEPATH entries under /usr);
# - every tool the tests and the packaging test call, and the libFuzzer runtime that the fuzz
#   preset's compiler links.
# Each file is traced to its package with dpkg -S and looked up in the closure of setup's list
# under Depends and Pre-Depends. Files that no package owns (a hand-built tool under /usr/local,
# say) are listed and not judged.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:?usage: scripts/check-setup.sh BUILD_DIR}
cache=$build_dir/CMakeCache.txt
[ -f "$cache" ] || { echo "check-setup: $cache not found; configure first" >&2; exit 2; }

# The programs the tests, the packaging test and the benchmarks' self-checks run. Debian's
# python3 is named by its path: the Python module is built for it, and the packaging test
# imports the module with it, whatever python3 stands first on PATH.
tools=(
  cmake ctest cpack c++ make gzip clang-format-19 clang++-19
  Xvfb xdotool xprop xwininfo valgrind python3 /usr/bin/python3 ffmpeg ffprobe flock setpriv script
  desktop-file-validate appstreamcli lintian lintian-explain-tags dpkg-deb dpkg-shlibdeps dpkg
  dpkg-query file readelf strip emcc node
)

files=()
missing_tools=()

# Package configurations CMake loaded: a <Name>_DIR entry holding a real directory.
while IFS= read -r dir; do
  [ -d "$dir" ] || continue
  config=$(find "$dir" -maxdepth 1 -type f \( -name '*Config.cmake' -o -name '*-config.cmake' \) \
    | sort | head -n 1)
  [ -n "$config" ] && files+=("$config")
done < <(sed -n 's/^[A-Za-z0-9_]*_DIR:[A-Z]*=\(\/.*\)$/\1/p' "$cache")

# Programs and the compiler CMake found.
while IFS= read -r path; do
  [ -f "$path" ] && [ -x "$path" ] && files+=("$(readlink -f "$path")")
done < <(sed -n 's/^[A-Za-z0-9_]*:FILEPATH=\(\/usr\/.*\)$/\1/p' "$cache")

for tool in "${tools[@]}"; do
  if path=$(command -v "$tool"); then
    files+=("$(readlink -f "$path")")
  else
    missing_tools+=("$tool")
  fi
done

# The fuzz targets link libFuzzer, which comes apart from the compiler. The runtime folder is
# the one the compiler names for its own builtins; the library's name has the machine in it or,
# in a folder per target, not.
if command -v clang++-19 >/dev/null; then
  runtime=$(dirname "$(clang++-19 --rtlib=compiler-rt -print-libgcc-file-name)")
  fuzzer=""
  for name in "libclang_rt.fuzzer-$(uname -m).a" libclang_rt.fuzzer.a; do
    [ -f "$runtime/$name" ] && fuzzer=$runtime/$name && break
  done
  if [ -n "$fuzzer" ]; then
    files+=("$(readlink -f "$fuzzer")")
  else
    missing_tools+=("libFuzzer (in $runtime)")
  fi
fi

mapfile -t setup_list < <(scripts/setup.sh --list)
declare -A closure=()
while IFS= read -r name; do
  closure[$name]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
           --no-breaks --no-replaces --no-enhances "${setup_list[@]}" 2>/dev/null \
         | sed -n 's/^\([a-z0-9][a-z0-9.+-]*\)\(:[a-z0-9]*\)\{0,1\}$/\1/p')
# Essential and required packages are on every Debian system, the smallest included.
while read -r name essential priority; do
  if [ "$essential" = Eyes ] || [ "$priority" = required ]; then closure[$name]=1; fi
done < <(dpkg-query -W -f='${Package} E${Essential} ${Priority}\n')

declare -A unlisted=()
declare -A owner_of=()
unowned=()
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep '^/usr/' | sort -u)
# Under merged /usr, dpkg knows some files by their /bin or /lib path: ask for both, in one
# query. Its lines read "pkg[:arch][, other]: /path".
queries=()
for file in "${files[@]}"; do
  queries+=("$file")
  case $file in /usr/bin/* | /usr/sbin/* | /usr/lib/*) queries+=("${file#/usr}") ;; esac
done
while IFS= read -r line; do
  case $line in diversion*) continue ;; esac
  owner_of[${line#*: }]=${line%%: /*}
done < <(dpkg -S "${queries[@]}" 2>/dev/null || true)

for file in "${files[@]}"; do
  owners=${owner_of[$file]:-${owner_of[${file#/usr}]:-}}
  if [ -z "$owners" ]; then
    unowned+=("$file")
    continue
  fi
  # Any owner in the closure will do.
  found=""
  first=""
  for owner in $(echo "$owners" | tr ',' ' '); do
    owner=${owner%%:*}
    [ -z "$first" ] && first=$owner
    [ -n "${closure[$owner]:-}" ] && found=$owner
  done
  [ -z "$found" ] && unlisted[$first]+="    $file"$'\n'
done

for file in "${unowned[@]}"; do
  echo "check-setup: note: $file belongs to no Debian package; not checked"
done

status=0
if [ ${#missing_tools[@]} -gt 0 ]; then
  echo "check-setup: FAILED: the tests need ${missing_tools[*]}, which is not installed" >&2
  echo "check-setup: add the package that provides it to scripts/setup.sh" >&2
  status=1
fi
if [ ${#unlisted[@]} -gt 0 ]; then
  for package in $(printf '%s\n' "${!unlisted[@]}" | sort); do
    echo "check-setup: FAILED: package $package is used but scripts/setup.sh does not install it" >&2
    echo "  (neither it nor a package that depends on it is in setup's list), for:" >&2
    printf '%s' "${unlisted[$package]}" >&2
  done
  echo "check-setup: add the packages above to scripts/setup.sh" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-setup: every package the build and the tests use is named by setup"
exit $status
