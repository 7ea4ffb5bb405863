#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the simulator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target advection-diffusion
exec build/release/app/advection-diffusion "$@"
