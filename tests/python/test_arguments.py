"""How the calls take their arguments: a value of a wrong type raises TypeError naming the
parameter and what it takes; numpy's scalars are numbers, read as their own shortest text; a
whole number of any size is read against the range the program gives it, with the program's
message; every path is a str, bytes or any os.PathLike."""

import os
import pathlib

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import (program_message, random_field, state_of, usage_message, worded,
                      write_field_csv)

WANTED = {
    "number": "a number (int or float)",
    "whole": "a whole number (int)",
    "text": "a str",
    "path": "a path (str, bytes or os.PathLike)",
    "flag": "a bool",
    "field": "a path or an array of real numbers (float or int)",
    "options": "a list of str",
}

# Values of the wrong type for each kind of parameter.
WRONG = {
    "number": [True, np.bool_(False), "0.001", None, 1j, [0.001], np.complex64(1)],
    "whole": [True, np.bool_(True), 1.0, np.float64(2.0), "1", None],
    "text": [3, None, b"swirl", True],
    "path": [3, None, 1.5],
    "flag": [1, "yes", None, np.int64(0)],
    "options": ["--flow", None, ("--flow", "swirl").__iter__()],
}


def animate(sim, d, **given):
    args = {"path": str(d / "a.mkv"), "steps": 2, "every": 1}
    args.update(given)
    path, steps, every = args.pop("path"), args.pop("steps"), args.pop("every")
    return sim.animate(path, steps, every, **args)


# Every parameter of every call: its name, its kind, and the call given `v` for it.
PARAMETERS = [
    ("flow", "text", lambda sim, d, v: setattr(sim, "flow", v)),
    ("scheme", "text", lambda sim, d, v: setattr(sim, "scheme", v)),
    ("blob_size", "text", lambda sim, d, v: setattr(sim, "blob_size", v)),
    ("diffusion", "number", lambda sim, d, v: setattr(sim, "diffusion", v)),
    ("blob_temperature", "number", lambda sim, d, v: setattr(sim, "blob_temperature", v)),
    ("x", "whole", lambda sim, d, v: sim.deposit(v, 0)),
    ("y", "whole", lambda sim, d, v: sim.deposit(0, v)),
    ("x0", "whole", lambda sim, d, v: sim.slice(v, 0, 1, 1)),
    ("y0", "whole", lambda sim, d, v: sim.slice(0, v, 1, 1)),
    ("x1", "whole", lambda sim, d, v: sim.slice(0, 0, v, 1)),
    ("y1", "whole", lambda sim, d, v: sim.slice(0, 0, 1, v)),
    ("slot", "whole", lambda sim, d, v: sim.close_slice(v)),
    ("slot", "whole", lambda sim, d, v: sim.samples(v)),
    ("scale", "whole", lambda sim, d, v: sim.picture(v)),
    ("steps", "whole", lambda sim, d, v: sim.step(v)),
    ("steps", "whole", lambda sim, d, v: animate(sim, d, steps=v)),
    ("every", "whole", lambda sim, d, v: animate(sim, d, every=v)),
    ("fps", "whole", lambda sim, d, v: animate(sim, d, fps=v)),
    ("scale", "whole", lambda sim, d, v: animate(sim, d, scale=v)),
    ("path", "path", lambda sim, d, v: animate(sim, d, path=v)),
    ("force", "flag", lambda sim, d, v: animate(sim, d, force=v)),
    ("path", "path", lambda sim, d, v: ad.Simulation.from_session(v)),
    ("options", "options", lambda sim, d, v: ad.Simulation.from_options(v)),
]
# The constructor's keywords, where None is the default.
KEYWORDS = [("flow", "text"), ("scheme", "text"), ("blob_size", "text"),
            ("diffusion", "number"), ("blob_temperature", "number")]

TYPE_CASES = [(f"{call_id}-{name}-{k}", name, kind, call, v)
              for call_id, (name, kind, call) in enumerate(PARAMETERS)
              for k, v in enumerate(WRONG[kind])]
TYPE_CASES += [(f"Simulation-{name}-{k}", name, kind,
                lambda sim, d, v, name=name: ad.Simulation(**{name: v}), v)
               for name, kind in KEYWORDS
               for k, v in enumerate(WRONG[kind]) if v is not None]


@pytest.mark.parametrize("name,kind,call,value", [c[1:] for c in TYPE_CASES],
                         ids=[c[0] for c in TYPE_CASES])
def test_wrong_type_raises_type_error_naming_the_parameter(name, kind, call, value, tmp_path):
    sim = ad.Simulation.from_options(["--deposit", "20,20", "--slice", "0,0,150,150"])
    before = state_of(sim)
    with pytest.raises(TypeError) as raised:
        call(sim, tmp_path, value)
    assert str(raised.value) == f"{name} must be {WANTED[kind]}, not {type(value).__name__}"
    assert state_of(sim) == before
    assert not (tmp_path / "a.mkv").exists()


def test_a_wrong_option_names_its_place():
    with pytest.raises(TypeError) as raised:
        ad.Simulation.from_options(["--flow", "swirl", "--deposit", 3])
    assert str(raised.value) == "options[3] must be a str, not int"


# The diffusion bar's own values: what each of its steps sets.
BAR = [ad.Simulation.from_options(["--diffusion", f"{k / 10000}"]).diffusion
       for k in range(101)]


@pytest.mark.parametrize("kind", [np.float32, np.float64, float, np.longdouble])
def test_every_step_of_the_diffusion_bar_is_taken_as_any_float(kind):
    sim = ad.Simulation()
    for k, value in enumerate(BAR):
        sim.diffusion = kind(value)
        assert sim.diffusion.hex() == value.hex(), f"step {k}: {kind(value)!r}"
    assert ad.Simulation(diffusion=np.float32(0.0004)).diffusion == BAR[4]


@pytest.mark.parametrize("value,want", [
    (np.float32(0.7), 0.7), (np.float16(0.5), 0.5), (np.float32(1), 1.0), (np.int8(1), 1.0),
    (np.uint64(0), 0.0), (0, 0.0), (1, 1.0),
])
def test_numpy_scalars_and_ints_are_blob_temperatures(value, want):
    sim = ad.Simulation(blob_temperature=value)
    assert sim.blob_temperature.hex() == want.hex()
    sim.blob_temperature = value
    assert sim.blob_temperature.hex() == want.hex()


def test_numpy_integers_are_whole_numbers():
    sim = ad.Simulation()
    sim.deposit(np.int16(40), np.uint64(75))
    want = ad.Simulation.from_options(["--deposit", "40,75"])
    assert sim.field.tobytes() == want.field.tobytes()
    assert sim.slice(np.int8(1), np.int32(2), np.uint8(3), np.int64(4)) == 0
    assert sim.slices == {0: (1, 2, 3, 4)}
    assert len(sim.samples(np.int64(0))) > 0
    assert sim.picture(np.uint16(2)).shape == (302, 302, 3)
    assert sim.step(np.int64(3)) == 3
    sim.close_slice(np.uint8(0))
    assert sim.slices == {}


BEYOND = [2**31, -2**31 - 1, 10**30]


def anim(d, steps="10", every="1", more=()):
    return ["--batch", "--steps", steps, "--every", every, "--animation", str(d / "a.mkv"),
            *more]


# Each int parameter given a whole number beyond any machine integer's range, and the program's
# options that the same number gives for it.
RANGE_PARAMETERS = [
    ("x", lambda sim, d, v: sim.deposit(v, 0), lambda d, v: ["--deposit", f"{v},0"], "{}, y=0"),
    ("y", lambda sim, d, v: sim.deposit(0, v), lambda d, v: ["--deposit", f"0,{v}"], "x=0, {}"),
    ("x0", lambda sim, d, v: sim.slice(v, 0, 1, 1), lambda d, v: ["--slice", f"{v},0,1,1"],
     "{}, y0=0, x1=1, y1=1"),
    ("y1", lambda sim, d, v: sim.slice(0, 0, 1, v), lambda d, v: ["--slice", f"0,0,1,{v}"],
     "x0=0, y0=0, x1=1, {}"),
    ("slot", lambda sim, d, v: sim.close_slice(v), lambda d, v: ["--close-slice", str(v)], "{}"),
    ("slot", lambda sim, d, v: sim.samples(v), lambda d, v: ["--close-slice", str(v)], "{}"),
    ("scale", lambda sim, d, v: sim.picture(v), lambda d, v: ["--scale", str(v)], "{}"),
    ("steps", lambda sim, d, v: sim.step(v), lambda d, v: ["--at", str(v)], "{}"),
]
# animate's, whose options are a batch run's whole line.
ANIMATE_RANGE = [
    ("steps", lambda d, v: anim(d, steps=str(v))),
    ("every", lambda d, v: anim(d, every=str(v))),
    ("fps", lambda d, v: anim(d, more=("--fps", str(v)))),
    ("scale", lambda d, v: anim(d, more=("--scale", str(v)))),
]


@pytest.mark.parametrize("value", BEYOND)
@pytest.mark.parametrize("name,call,options,named", RANGE_PARAMETERS,
                         ids=[f"{i}-{p[0]}" for i, p in enumerate(RANGE_PARAMETERS)])
def test_whole_number_out_of_range_names_the_range(name, call, options, named, value, tmp_path):
    want = worded(named.format(f"{name}={value}"), usage_message(options(tmp_path, value)))
    sim = ad.Simulation()
    with pytest.raises(ValueError) as raised:
        call(sim, tmp_path, value)
    assert str(raised.value) == want


@pytest.mark.parametrize("value", BEYOND + [0, -1])
@pytest.mark.parametrize("name,options", ANIMATE_RANGE, ids=[p[0] for p in ANIMATE_RANGE])
def test_animate_whole_number_out_of_range_names_the_range(name, options, value, tmp_path):
    if value == 0 and name in ("fps", "scale"):
        pytest.skip("0 is the default")
    want = worded(f"{name}={value}", program_message(options(tmp_path, value)))
    with pytest.raises(ValueError) as raised:
        animate(ad.Simulation(), tmp_path, **{name: value})
    assert str(raised.value) == want
    assert not (tmp_path / "a.mkv").exists()


class FsPath:
    """An os.PathLike that is not a pathlib path."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


def path_forms(path):
    return [str(path), pathlib.Path(path), FsPath(str(path)), os.fsencode(path),
            FsPath(os.fsencode(path))]


@pytest.mark.parametrize("form", range(5), ids=["str", "Path", "PathLike", "bytes",
                                                "PathLike-bytes"])
def test_every_path_takes_any_path_form(form, tmp_path):
    values = random_field(11)
    csv = write_field_csv(tmp_path / "f.csv", values)
    (tmp_path / "s.session").write_text("--flow swirl\n--field f.csv\n--at 2\n--deposit 9,9\n")

    sim = ad.Simulation()
    sim.load_field(path_forms(csv)[form])
    assert sim.field.tobytes() == values.tobytes()

    played = ad.Simulation.from_session(path_forms(tmp_path / "s.session")[form])
    assert (played.flow, played.field.tobytes()) == ("swirl", values.tobytes())

    movie = path_forms(tmp_path / "m.mkv")[form]
    assert played.animate(movie, 2, 1) is movie
    assert (tmp_path / "m.mkv").stat().st_size > 0


def test_a_path_is_named_as_given_in_a_refusal(tmp_path):
    with pytest.raises(ValueError) as raised:
        ad.Simulation().load_field(FsPath(str(tmp_path / "none.csv")))
    assert str(raised.value).startswith(f"field={str(tmp_path / 'none.csv')!r}: ")


# load_field's arrays: real numbers of any width, as numpy arrays or lists.
@pytest.mark.parametrize("dtype", [np.float64, np.float32, np.float16, np.longdouble, np.int8,
                                   np.int64, np.uint8, np.uint64])
def test_real_arrays_of_any_width_are_fields(dtype):
    values = (random_field(5) * 100).astype(dtype)
    sim = ad.Simulation()
    sim.load_field(values)
    assert sim.field.tobytes() == values.astype(np.float64).tobytes()
    listed = ad.Simulation()
    listed.load_field(values.tolist())
    assert listed.field.tobytes() == np.asarray(values.tolist(), np.float64).tobytes()


@pytest.mark.parametrize("field,given", [
    (np.zeros((151, 151), np.complex128), "an array of complex128"),
    (np.zeros((151, 151), np.complex64), "an array of complex64"),
    (np.zeros((151, 151), bool), "an array of bool"),
    (np.full((151, 151), "0"), "an array of str32"),
    (np.full((151, 151), b"0"), "an array of bytes8"),
    (np.zeros((151, 151), object), "an array of object"),
    (np.zeros((151, 151), "datetime64[s]"), "an array of datetime64[s]"),
    (np.ma.zeros((151, 151)), "a masked array of float64"),
    (np.ma.masked_array(np.zeros((151, 151), np.int32)), "a masked array of int32"),
    ([[0j] * 151] * 151, "an array of complex128"),
    ([[False] * 151] * 151, "an array of bool"),
    (None, "NoneType"),
], ids=lambda v: v if isinstance(v, str) else None)
def test_arrays_that_are_not_real_numbers_raise_type_error(field, given):
    sim = ad.Simulation.from_options(["--deposit", "20,20"])
    before = sim.field.copy()
    with pytest.raises(TypeError) as raised:
        sim.load_field(field)
    assert str(raised.value) == f"field must be {WANTED['field']}, not {given}"
    assert sim.field.tobytes() == before.tobytes()


# An array is read [row, column] as it is indexed, whatever its memory order or strides: each
# gives the same field as a C-ordered array of the same values, and as its field file.
ORDERS = {
    # The transpose of a C-ordered copy of the transpose: the values, in Fortran's order.
    "transposed": lambda a: a.T.copy().T,
    "fortran": np.asfortranarray,
    # Every second row and every third column of a larger array.
    "strided": lambda a: np.repeat(np.repeat(a, 2, axis=0), 3, axis=1)[::2, ::3],
    # Negative strides: the rows and columns walked backwards.
    "reversed": lambda a: np.ascontiguousarray(a[::-1, ::-1])[::-1, ::-1],
}


@pytest.mark.parametrize("order", sorted(ORDERS))
def test_an_array_is_read_as_it_is_indexed(order, tmp_path):
    values = random_field(7)
    arranged = ORDERS[order](values)
    assert np.array_equal(arranged, values) and not arranged.flags.c_contiguous
    sim = ad.Simulation()
    sim.load_field(arranged)
    assert sim.field.tobytes() == values.tobytes()
    from_file = ad.Simulation()
    from_file.load_field(write_field_csv(tmp_path / "f.csv", values))
    assert sim.field.tobytes() == from_file.field.tobytes()
