"""The package's type stubs (advection_diffusion/__init__.pyi) against the built module: mypy's
stubtest finds every name with its kind, each call's parameters are those of the signature the
module gives in its docstring (which stubtest cannot read from a compiled function), and mypy
reads the stubs from where the package is, catching a wrong keyword or type in a script."""

import ast
import os
import pathlib
import re
import subprocess
import sys
import textwrap

import pytest

import advection_diffusion as ad

ALLOWLIST = pathlib.Path(__file__).resolve().parents[2] / "python" / "stubtest-allowlist.txt"
STUBS = pathlib.Path(ad.__file__).with_name("__init__.pyi")


def mypy_env(tmp_path):
    return {**os.environ, "MYPY_CACHE_DIR": str(tmp_path / "mypy-cache")}


def test_stubtest_finds_the_stubs_and_the_module_agree(tmp_path):
    done = subprocess.run([sys.executable, "-m", "mypy.stubtest", "--allowlist", str(ALLOWLIST),
                           "advection_diffusion"], cwd=tmp_path, env=mypy_env(tmp_path),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr


def split_top(text):
    """`text` cut at the commas outside brackets."""
    parts, depth, start = [], 0, 0
    for k, c in enumerate(text):
        depth += c in "[(" and 1 or c in "])" and -1 or 0
        if c == "," and depth == 0:
            parts.append(text[start:k].strip())
            start = k + 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def runtime_parameters(function, name):
    """Each signature pybind11 writes into the docstring, as [(name, kind, has default)], `self`
    left out; the kind is "positional" (by position only: pybind11 names such ones argN),
    "either" or "keyword"."""
    doc = function.__doc__ or ""
    signatures = re.findall(rf"^(?:\d+\. )?{re.escape(name)}\((.*)\) ->", doc, re.MULTILINE)
    assert signatures, f"{name}: no signature in its docstring: {doc!r}"
    found = []
    for signature in signatures:
        kind, params = "either", []
        for part in split_top(signature):
            if part in ("*", "/"):
                kind = "keyword" if part == "*" else kind
                continue
            param = part.split(":", 1)[0].split("=", 1)[0].strip()
            if param == "self":
                continue
            params.append((param, "positional" if re.fullmatch(r"arg\d+", param) else kind,
                           "=" in part))
        found.append(params)
    return found


def stub_parameters(node):
    args = node.args
    positional = args.posonlyargs + args.args
    defaults = [False] * (len(positional) - len(args.defaults)) + [True] * len(args.defaults)
    params = []
    for k, (arg, default) in enumerate(zip(positional, defaults)):
        if arg.arg == "self" or (k == 0 and any(getattr(d, "id", "") == "classmethod"
                                                for d in node.decorator_list)):
            continue
        params.append((arg.arg if arg not in args.posonlyargs else "?",
                       "positional" if arg in args.posonlyargs else "either", default))
    params += [(arg.arg, "keyword", default is not None)
               for arg, default in zip(args.kwonlyargs, args.kw_defaults)]
    return params


def stubbed_calls():
    """Every function of the stubs that is not a property: (its place, its node, the runtime's)."""
    tree = ast.parse(STUBS.read_text())
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, node, getattr(ad, node.name)
        if isinstance(node, ast.ClassDef):
            for member in node.body:
                if isinstance(member, ast.FunctionDef) and not any(
                        getattr(d, "id", "") == "property" or isinstance(d, ast.Attribute)
                        for d in member.decorator_list):
                    yield (f"{node.name}.{member.name}", member,
                           getattr(getattr(ad, node.name), member.name))


CALLS = list(stubbed_calls())


@pytest.mark.parametrize("where, node, function", CALLS, ids=[c[0] for c in CALLS])
def test_each_calls_parameters_are_the_modules(where, node, function):
    got = stub_parameters(node)
    for params in runtime_parameters(function, node.name):
        want = [("?" if kind == "positional" else name, kind, default)
                for name, kind, default in params]
        if got == want:
            return
    pytest.fail(f"{where}: the stub's parameters {got} are none of the module's "
                f"{runtime_parameters(function, node.name)}")


def test_the_stubs_cover_every_call():
    stubbed = {where for where, _, _ in CALLS}
    public = {f"Simulation.{name}" for name, value in vars(ad.Simulation).items()
              if callable(value) and (not name.startswith("_") or name == "_repr_png_")}
    assert public <= stubbed, f"no stub for {sorted(public - stubbed)}"
    assert len(CALLS) >= 15


# A script using the package: mypy must report exactly the lines marked with the words its
# error holds, and nothing else.
SCRIPT = textwrap.dedent('''\
    import pathlib
    import pickle

    import numpy
    import advection_diffusion as ad

    sim = ad.Simulation(flow=ad.FLOWS[3], scheme="lax-wendroff", diffusion=0.0004)
    sim.deposit(40, 75)
    slot: int = sim.slice(0, 75, 150, 75)
    taken: int = sim.step(10) + sim.play()
    field: numpy.ndarray = sim.field.copy()
    peak: float = float(sim.samples(slot)["temperature"].max()) + sim.time
    sim.load_field(pathlib.Path("field.csv"))
    sim.load_field(numpy.zeros((151, 151)))
    sim.animate("run.mkv", 100, 10, fps=25, force=True)
    again = ad.Simulation.from_options(["--flow", "swirl"])
    version: str = ad.__version__
    copy = pickle.loads(pickle.dumps(again))
    ad.Simulation(flw="swirl")  # Unexpected keyword argument "flw"
    sim.step(stepz=3)  # Unexpected keyword argument "stepz"
    sim.deposit("40", 75)  # Argument 1 to "deposit"
    name: int = sim.flow  # Incompatible types in assignment
    sim.steps = 3  # Property "steps" defined in "Simulation" is read-only
    sim.animate("run.mkv", 100, 10, 25)  # Too many positional arguments
    ''')


def test_mypy_reads_the_types_and_catches_wrong_calls(tmp_path):
    (tmp_path / "script.py").write_text(SCRIPT)
    done = subprocess.run([sys.executable, "-m", "mypy", "--no-error-summary", "--strict-optional",
                           "script.py"], cwd=tmp_path, env=mypy_env(tmp_path),
                          capture_output=True, text=True, timeout=300)
    errors = {}
    for line in done.stdout.splitlines():
        if ": note: " in line:
            continue
        match = re.match(r"script\.py:(\d+): error: (.*)", line)
        assert match, f"mypy says: {line}"
        errors.setdefault(int(match[1]), []).append(match[2])
    marked = {k: line.split("  # ", 1)[1]
              for k, line in enumerate(SCRIPT.splitlines(), start=1) if "  # " in line}
    assert sorted(errors) == sorted(marked), f"mypy reported {errors}, not {marked}"
    for k, words in marked.items():
        assert any(words in e for e in errors[k]), f"line {k}: {errors[k]}, not {words!r}"
