#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the packaging need, and nothing when all
# are present. It installs without recommends, so the list names every package that is used;
# scripts/check-setup.sh checks that nothing the build loads is missing from it.
# `scripts/setup.sh --list` prints the list and installs nothing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils appstream lintian dpkg-dev file binutils
  xvfb xdotool x11-utils valgrind
  clang-format-19
  clang-19 libclang-rt-19-dev
  gnuplot-nox
  python3 python3-numpy python3-pandas
  python3-dev pybind11-dev python3-pytest python3-distributed
  python3-nbclient python3-nbformat python3-ipykernel python3-matplotlib python3-pil python3-mypy
  python3-xarray python3-tqdm python3-ipython
  ffmpeg
  emscripten nodejs
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "${missing[@]}"
