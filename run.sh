#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration (the program, and the Python module
# for the README's PYTHONPATH line) and starts the simulator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target advection-diffusion advection_diffusion
exec build/release/app/advection-diffusion "$@"
