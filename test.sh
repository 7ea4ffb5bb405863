#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite on the Release build, then again on a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, and the readers' fuzz targets for
# 20 s each. Pass --fast to skip the second and the third.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/check-format.sh

jobs=$(nproc)
cmake --preset release
# A package the build or the tests use that setup does not name fails here, in seconds.
scripts/check-setup.sh build/release
cmake --build --preset release -j "$jobs"
# The page's WebAssembly module, which the Release pass's web.bits test compares with this build.
cmake --preset web
cmake --build --preset web -j "$jobs"
ctest --preset release -j "$jobs"

if [ "${1:-}" != "--fast" ]; then
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"

  # The readers' fuzz targets: a clang build of the plain C++ libraries alone, each target run
  # from its seeds in tests/fuzz/ for a bounded time (ADS_FUZZ_SECONDS).
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz -j "$jobs"
fi
