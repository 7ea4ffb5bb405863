#!/usr/bin/env bash
# Writes the Python package's type stubs (python/advection_diffusion/__init__.pyi) again from the
# built module, after its calls changed: mypy's stubgen drafts them from the module, and every
# definition the stubs already hold is kept as it is written (typed by hand where stubgen cannot
# know the type), those of new names are taken from the draft, and those of names the module no
# longer has are dropped. It then builds the module with the new stubs and runs their tests
# (tests/python/test_stubs.py: stubtest, and each call's parameters against the module's), which
# name any call whose stub must still be typed by hand.
# Usage: scripts/python-stubs.sh [BUILD_DIR]     (default: build/release, already configured)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
python=/usr/bin/python3
stubs=python/advection_diffusion/__init__.pyi

cmake --build "$build" -j 2 --target advection_diffusion >/dev/null
path=$(sed -n 's/^ADS_PYTHON_PATH:INTERNAL=//p' "$build/CMakeCache.txt")
[ -n "$path" ] || { echo "python-stubs: $build has no Python module (ADS_PYTHON)" >&2; exit 1; }
draft=$(mktemp -d "${TMPDIR:-/tmp}/ads-stubs.XXXXXX")
trap 'rm -rf "$draft"' EXIT

# stubgen of the compiled module itself: the package only re-exports it. (Debian's python3-mypy
# is compiled, so `-m mypy.stubgen` cannot run it; its main can.)
(cd "$draft" && PYTHONPATH=$path "$python" -c 'import sys; from mypy.stubgen import main; sys.argv[0] = "stubgen"; main()' \
  -m advection_diffusion._core -o out >/dev/null)

PYTHONPATH=$path "$python" - "$stubs" "$draft/out/advection_diffusion/_core.pyi" <<'MERGE'
import ast
import sys
import types

import advection_diffusion as ad

stubs_path, draft_path = sys.argv[1:]
kept_text = open(stubs_path).read()
kept_lines = kept_text.splitlines()
# stubgen takes a property's type from its docstring, which may be no type at all ("The open
# slices: {slot: ...}" gives "-> The open slices: ..."): such a line's type becomes Incomplete.
draft_lines = []
for line in open(draft_path).read().splitlines():
    head, arrow, tail = line.partition(" -> ")
    if arrow and tail.endswith(": ..."):
        try:
            ast.parse(tail[:-len(": ...")], mode="eval")
        except SyntaxError:
            line = head + " -> Incomplete: ..."
    draft_lines.append(line)
if any("Incomplete" in line for line in draft_lines):
    draft_lines.insert(0, "from _typeshed import Incomplete")
draft_text = "\n".join(draft_lines) + "\n"
kept = ast.parse(kept_text)
draft = ast.parse(draft_text)


def source(node, lines):
    """A definition as its file writes it, decorators included."""
    first = min([node.lineno] + [d.lineno for d in getattr(node, "decorator_list", [])])
    return "\n".join(lines[first - 1:node.end_lineno])


def name_of(node):
    if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
        return node.name
    if isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
        return node.target.id
    if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Name):
        return node.targets[0].id
    return None


def definitions(body):
    found = {}
    for node in body:
        name = name_of(node)
        if name is not None:
            found.setdefault(name, []).append(node)
    return found


def exists(owner, name):
    return name in vars(owner) if isinstance(owner, type) else hasattr(owner, name)


def merged(kept_body, draft_body, owner, where, indent):
    """The definitions of kept_body still at run time, then the new ones of draft_body."""
    out = []
    mine = definitions(kept_body)
    for name, nodes in mine.items():
        if not exists(owner, name):
            print(f"python-stubs: dropped {where}{name}: the module has no such name")
            continue
        for node in nodes:
            if isinstance(node, ast.ClassDef):
                theirs = definitions(draft_body).get(name, [types.SimpleNamespace(body=[])])[0]
                head = kept_lines[node.lineno - 1]
                members = merged(node.body, theirs.body, getattr(owner, name), f"{where}{name}.",
                                 indent + "    ")
                out.append(head + ("\n" + "\n".join(members) if members else ""))
            else:
                out.append(source(node, kept_lines))
    for name, nodes in definitions(draft_body).items():
        if name in mine or not exists(owner, name) or (
                name.startswith("_") and name not in ("__init__", "_repr_png_")):
            continue
        print(f"python-stubs: added {where}{name} as stubgen drafts it: check its types")
        added.append(name)
        for node in nodes:
            out.append("\n".join(indent + line.strip() if k == 0 else line
                                 for k, line in enumerate(source(node, draft_lines).split("\n"))))
    names = vars(owner) if isinstance(owner, type) else owner._core.__all__
    for name in names:
        if (not name.startswith("_") or name == "_repr_png_") and name not in mine and \
                name not in definitions(draft_body):
            print(f"python-stubs: stubgen drafts no {where}{name}: write its stub by hand")
    return out


header = []
for line in kept_lines:
    if not line.startswith("#"):
        break
    header.append(line)
# The stubs' own imports as they are written, then the draft's, if a definition came from it.
kept_imports = [n for n in kept.body if isinstance(n, (ast.Import, ast.ImportFrom))]
imports = ["\n".join(kept_lines[kept_imports[0].lineno - 1:kept_imports[-1].end_lineno])]
added = []
body = merged([n for n in kept.body if name_of(n)], [n for n in draft.body if name_of(n)], ad,
              "", "")
if added:
    imports += [source(n, draft_lines) for n in draft.body
                if isinstance(n, (ast.Import, ast.ImportFrom)) and source(n, draft_lines) not in imports[0]]
text = "\n".join(header) + "\n" + "\n".join(imports) + "\n\n"
for k, part in enumerate(body):
    # A blank line between constants and classes, and around a class with a body.
    if k and (part.startswith("class ") != body[k - 1].startswith("class ")
              or "\n" in part or "\n" in body[k - 1]):
        text += "\n"
    text += part + "\n"
open(stubs_path, "w").write(text)
MERGE

echo "python-stubs: wrote $stubs; its tests:"
cmake --build "$build" -j 2 --target advection_diffusion >/dev/null
# The build copies the stubs into the package when CMake configures.
cmake "$build" >/dev/null
env PYTHONPATH="$path" PYTHONDONTWRITEBYTECODE=1 "$python" -m pytest -q -p no:cacheprovider \
  tests/python/test_stubs.py
