"""The module as a package: its version is the program's, in its metadata too; its choices are
the values --help lists; every name it exports says it is advection_diffusion's, as pickles and
help() show it; the package carries its stubs and its py.typed marker."""

import importlib.metadata
import pathlib
import pickle
import pickletools
import pydoc
import re
import subprocess

import pytest

import advection_diffusion as ad


def program_output(program, option):
    done = subprocess.run([program, option], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_version_is_the_programs_and_the_metadatas(program):
    assert program_output(program, "--version") == f"advection-diffusion {ad.__version__}\n"
    assert re.fullmatch(r"\d+\.\d+\.\d+", ad.__version__), ad.__version__
    assert importlib.metadata.version("advection-diffusion") == ad.__version__
    metadata = importlib.metadata.metadata("advection-diffusion")
    assert metadata["Name"] == "advection-diffusion"
    assert "numpy" in metadata.get_all("Requires-Dist")


def help_values(help_text, option):
    """The values --help lists for `option`: its help, lines joined, after its colon, split at
    the commas and the last "or"."""
    lines = help_text.splitlines()
    start = next(k for k, line in enumerate(lines) if line.lstrip().startswith(option + " "))
    text = lines[start].split(">", 1)[1]
    for line in lines[start + 1:]:
        if line.lstrip().startswith("-"):
            break
        text += " " + line.strip()
    listed = text.split(":", 1)[1].strip().rstrip(".")
    return tuple(v.strip() for v in re.split(r",| or ", listed) if v.strip())


@pytest.mark.parametrize("name, option", [
    ("FLOWS", "--flow"),
    ("SCHEMES", "--scheme"),
    ("BLOB_SIZES", "--blob-size"),
])
def test_choices_are_the_values_help_lists(program, name, option):
    values = getattr(ad, name)
    assert type(values) is tuple
    assert values == help_values(program_output(program, "--help"), option)
    # Each one is taken where the command line takes it.
    setting = option[2:].replace("-", "_")
    for value in values:
        assert getattr(ad.Simulation(**{setting: value}), setting) == value


def exported():
    return [(name, getattr(ad, name)) for name in ad._core.__all__]


def test_every_name_is_the_packages():
    names = dict(exported())
    assert {"Simulation", "StepOverflowError", "WriteError", "FLOWS"} <= set(names)
    for name, value in names.items():
        assert getattr(ad._core, name) is value, name
        if hasattr(value, "__module__"):
            assert value.__module__ == "advection_diffusion", f"{name}: {value.__module__}"
    assert repr(ad.Simulation) == "<class 'advection_diffusion.Simulation'>"
    assert not hasattr(ad._core, "__module__")


def test_pickles_name_the_package():
    globals_named = {arg for op, arg, _ in pickletools.genops(pickle.dumps(ad.Simulation()))
                     if op.name in ("GLOBAL", "SHORT_BINUNICODE", "BINUNICODE", "UNICODE")
                     and isinstance(arg, str) and "advection" in arg}
    assert globals_named == {"advection_diffusion"}, globals_named
    assert pickle.loads(pickle.dumps(ad.StepOverflowError)) is ad.StepOverflowError


def test_help_names_the_package():
    text = pydoc.render_doc(ad.Simulation, renderer=pydoc.plaintext)
    assert "advection_diffusion.Simulation" in text
    assert "_core" not in text
    assert "class Simulation" in pydoc.render_doc(ad, renderer=pydoc.plaintext)


def test_the_package_carries_its_types():
    folder = pathlib.Path(ad.__file__).parent
    assert pathlib.Path(ad.__file__).name == "__init__.py"
    assert (folder / "py.typed").is_file()
    stubs = (folder / "__init__.pyi").read_text()
    assert "class Simulation" in stubs
    assert ad._core.__file__.startswith(str(folder / "_core."))
