#!/usr/bin/env bash
# The page's module against this build, bit for bit (web_bits_check.js): builds the web preset
# first, so that the module checked is the present source's. Skipped (exit 77) where emscripten
# or Node.js is not installed; scripts/setup.sh installs both.
#
# Usage: web_bits_test.sh SOURCE_DIR PROBE PROGRAM
set -euo pipefail
source_dir=$1
probe=$2
program=$3

for tool in emcc node; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs emscripten and nodejs)"
    exit 77
  fi
done

cd "$source_dir"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { [ -f build/web/CMakeCache.txt ] || cmake --preset web; } >"$log" 2>&1 ||
  ! cmake --build --preset web -j 2 >>"$log" 2>&1; then
  cat "$log"
  echo "web_bits_test: the web preset does not build"
  exit 1
fi
exec node web/check/web_bits_check.js build/web/web "$probe" "$program"
