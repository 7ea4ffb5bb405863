"""docs/python.md names each call with the parameters the module takes, as help() shows them:
the same names in the same order, and the same defaults where the docs give one."""

import pathlib
import re

import pytest

import advection_diffusion as ad

DOC = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python.md"


def documented_calls():
    """Each call of the docs' table written as name(parameters), with its parameters."""
    calls = []
    for line in DOC.read_text().splitlines():
        found = re.match(r"\| `(?:Simulation\.)?(\w+)\((.*?)\)`", line)
        if not found or re.search(r"[\[\"]", found.group(2)):
            continue  # a call shown with an example value, not its parameters
        params = [p.strip() for p in found.group(2).split(",") if p.strip() not in ("", "*")]
        calls.append((found.group(1), params))
    return calls


def signature(name):
    """The parameters help() shows for the call `name`, each as name or name=default."""
    call = ad.Simulation.__init__ if name == "Simulation" else getattr(ad.Simulation, name)
    first = call.__doc__.lstrip().splitlines()[0]
    inside = first[first.index("(") + 1:first.rindex(")")]
    params = []
    for found in re.finditer(r"(?:^|, )(\w+)(?:: [^=,]+?(?:\[[^\]]*\])?)?(?: = ([^,]+))?(?=, |$)",
                             inside):
        if found.group(1) != "self":
            params.append(found.group(1) + (f"={found.group(2)}" if found.group(2) else ""))
    return params


CALLS = documented_calls()


def test_the_docs_name_the_calls():
    assert {"Simulation", "deposit", "slice", "load_field", "step", "animate",
            "picture"} <= {name for name, _ in CALLS}


@pytest.mark.parametrize("name,params", CALLS, ids=[c[0] for c in CALLS])
def test_the_docs_name_the_parameters_as_help_does(name, params):
    shown = signature(name)
    assert [p.split("=")[0] for p in params] == [p.split("=")[0] for p in shown]
    for doc, real in zip(params, shown):
        # A default the docs give is the call's: "fps=0"; "flow=" gives none.
        if "=" in doc and doc.split("=")[1]:
            assert doc == real
