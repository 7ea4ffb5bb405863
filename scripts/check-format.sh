#!/usr/bin/env bash
# Checks that every C++ source and header of the tree is formatted as .clang-format says, with
# clang-format 19, which Debian 12 and Debian 13 both ship as clang-format-19: one version gives
# one verdict on both. Prints the files that differ and fails if there is any; run
# `clang-format-19 -i FILE` on them to fix them.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-19
command -v "$format" >/dev/null \
  || { echo "check-format: $format is not installed; scripts/setup.sh installs it" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

differ=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    differ+=("$f")
  fi
done

if [ ${#differ[@]} -ne 0 ]; then
  echo "check-format: these files differ from .clang-format ($("$format" --version)):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
