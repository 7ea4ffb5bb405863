"""Bad values raise ValueError with the command line's own message, worded for Python: for each
case the program itself is run with the same option, and the module's message is the program's
(without the program's name) with the option and its value named as the call's parameters
(flow='sideways', x=151, y=0) and no "; see --help". from_options and a session file's lines
are command-line options, and keep the program's message whole. Calls that have no option of
the program's own (an array for load_field, a program option given to from_options) have their
message written here."""

import math

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import program_message, state_of, usage_message, worded

def four_slices(sim):
    for k in range(4):
        sim.slice(k, 0, k, 150)


# Each case: the call on a fresh simulation (given the test's folder), the options the program
# refuses with the same fault, and the call's parameters as the module's message names them.
CASES = {
    "flow_unknown": (lambda sim, d: setattr(sim, "flow", "sideways"), ["--flow", "sideways"],
                     "flow='sideways'"),
    "flow_capitals": (lambda sim, d: setattr(sim, "flow", "Swirl"), ["--flow", "Swirl"],
                      "flow='Swirl'"),
    "flow_empty": (lambda sim, d: setattr(sim, "flow", ""), ["--flow="], "flow=''"),
    "scheme_unknown": (lambda sim, d: setattr(sim, "scheme", "lw"), ["--scheme", "lw"],
                       "scheme='lw'"),
    "diffusion_above": (lambda sim, d: setattr(sim, "diffusion", 0.02), ["--diffusion", "0.02"],
                        "diffusion=0.02"),
    "diffusion_negative": (lambda sim, d: setattr(sim, "diffusion", -0.0001),
                           ["--diffusion", "-0.0001"], "diffusion=-0.0001"),
    "diffusion_between_steps": (lambda sim, d: setattr(sim, "diffusion", 0.00015),
                                ["--diffusion", "0.00015"], "diffusion=0.00015"),
    "diffusion_nan": (lambda sim, d: setattr(sim, "diffusion", math.nan),
                      ["--diffusion", "nan"], "diffusion=nan"),
    "diffusion_small_negative": (lambda sim, d: setattr(sim, "diffusion", -1e-05),
                                 ["--diffusion", "-1e-05"], "diffusion=-1e-05"),
    "diffusion_huge": (lambda sim, d: setattr(sim, "diffusion", 1e16), ["--diffusion", "1e+16"],
                       "diffusion=1e+16"),
    "diffusion_infinite": (lambda sim, d: setattr(sim, "diffusion", math.inf),
                           ["--diffusion", "inf"], "diffusion=inf"),
    "diffusion_float32_between_steps": (
        lambda sim, d: setattr(sim, "diffusion", np.float32(0.00015)),
        ["--diffusion", "0.00015"], "diffusion=0.00015"),
    "diffusion_int": (lambda sim, d: setattr(sim, "diffusion", 1), ["--diffusion", "1"],
                      "diffusion=1"),
    "blob_size_unknown": (lambda sim, d: setattr(sim, "blob_size", "huge"),
                          ["--blob-size", "huge"], "blob_size='huge'"),
    "blob_temperature_above": (lambda sim, d: setattr(sim, "blob_temperature", 1.5),
                               ["--blob-temperature", "1.5"], "blob_temperature=1.5"),
    "blob_temperature_below": (lambda sim, d: setattr(sim, "blob_temperature", -0.1),
                               ["--blob-temperature", "-0.1"], "blob_temperature=-0.1"),
    "blob_temperature_nan": (lambda sim, d: setattr(sim, "blob_temperature", math.nan),
                             ["--blob-temperature", "nan"], "blob_temperature=nan"),
    "deposit_right_of_grid": (lambda sim, d: sim.deposit(151, 0), ["--deposit", "151,0"],
                              "x=151, y=0"),
    "deposit_above_grid": (lambda sim, d: sim.deposit(5, -1), ["--deposit", "5,-1"],
                           "x=5, y=-1"),
    "slice_off_grid": (lambda sim, d: sim.slice(0, 0, 151, 5), ["--slice", "0,0,151,5"],
                       "x0=0, y0=0, x1=151, y1=5"),
    "slice_negative": (lambda sim, d: sim.slice(-1, 0, 5, 5), ["--slice", "-1,0,5,5"],
                       "x0=-1, y0=0, x1=5, y1=5"),
    "fifth_slice": (lambda sim, d: (four_slices(sim), sim.slice(1, 1, 2, 2)),
                    ["--slice", "0,0,0,150", "--slice", "1,0,1,150", "--slice", "2,0,2,150",
                     "--slice", "3,0,3,150", "--slice", "1,1,2,2"], "x0=1, y0=1, x1=2, y1=2"),
    "close_free_slot": (lambda sim, d: sim.close_slice(2), ["--close-slice", "2"], "slot=2"),
    "close_free_slot_among_open": (lambda sim, d: (sim.slice(0, 0, 9, 9), sim.close_slice(1)),
                                   ["--slice", "0,0,9,9", "--close-slice", "1"], "slot=1"),
    "close_slot_out_of_range": (lambda sim, d: sim.close_slice(4), ["--close-slice", "4"],
                                "slot=4"),
    "samples_slot_out_of_range": (lambda sim, d: sim.samples(-1), ["--close-slice", "-1"],
                                  "slot=-1"),
    "load_field_missing_file": (lambda sim, d: sim.load_field(str(d / "nothere.csv")),
                                ["--field", "{d}/nothere.csv"], "field='{d}/nothere.csv'"),
    "load_field_bad_csv": (lambda sim, d: sim.load_field(d / "bad.csv"),
                           ["--field", "{d}/bad.csv"], "field='{d}/bad.csv'"),
    "load_field_short_csv": (lambda sim, d: sim.load_field(str(d / "short.csv")),
                             ["--field", "{d}/short.csv"], "field='{d}/short.csv'"),
    "load_field_folder": (lambda sim, d: sim.load_field(str(d)), ["--field", "{d}"],
                          "field='{d}'"),
    "session_missing": (lambda sim, d: ad.Simulation.from_session(d / "none.session"),
                        ["--play", "{d}/none.session"], "path='{d}/none.session'"),
    "picture_scale": (lambda sim, d: sim.picture(9), ["--scale", "9"], "scale=9"),
    "picture_scale_zero": (lambda sim, d: sim.picture(0), ["--scale", "0"], "scale=0"),
    "step_negative": (lambda sim, d: sim.step(-1), ["--at", "-1"], "steps=-1"),
}

# Calls of command-line options, whose messages are the program's whole: from_options, and the
# lines of a session file however it is played.
SAME_AS_PROGRAM = {
    "options_bad_flow": (lambda sim, d: ad.Simulation.from_options(["--flow", "sideways"]),
                         ["--flow", "sideways"]),
    "options_unknown": (lambda sim, d: ad.Simulation.from_options(["--nope"]), ["--nope"]),
    "options_missing_value": (lambda sim, d: ad.Simulation.from_options(["--deposit"]),
                              ["--deposit"]),
    "options_at_backwards": (lambda sim, d: ad.Simulation.from_options(
        ["--at", "10", "--deposit", "1,1", "--at", "5"]),
                             ["--at", "10", "--deposit", "1,1", "--at", "5"]),
    "options_session_close_free_slot": (lambda sim, d: ad.Simulation.from_options(
        ["--slice", "0,0,9,9", "--at", "3", "--close-slice", "1"]),
                                        ["--slice", "0,0,9,9", "--at", "3", "--close-slice",
                                         "1"]),
    "options_field_missing": (lambda sim, d: ad.Simulation.from_options(
        ["--field", str(d / "nothere.csv")]), ["--field", "{d}/nothere.csv"]),
    # A simulation runs without a window, as a batch run does: it refuses a window's options
    # as a batch run does.
    "options_paused": (lambda sim, d: ad.Simulation.from_options(["--paused"]), ["--paused"]),
    "options_record": (lambda sim, d: ad.Simulation.from_options(["--record", "r.session"]),
                       ["--record", "r.session"]),
    "options_chart_windows": (lambda sim, d: ad.Simulation.from_options(
        ["--chart-windows", "beside"]), ["--chart-windows", "beside"]),
    "session_paused": (lambda sim, d: ad.Simulation.from_session(d / "paused.session"),
                       ["--play", "{d}/paused.session"]),
    "options_session_paused": (lambda sim, d: ad.Simulation.from_options(
        ["--play", str(d / "paused.session")]), ["--play", "{d}/paused.session"]),
    "session_bad_line": (lambda sim, d: ad.Simulation.from_session(str(d / "bad.session")),
                         ["--play", "{d}/bad.session"]),
    "session_batch_option": (lambda sim, d: ad.Simulation.from_session(str(d / "steps.session")),
                             ["--play", "{d}/steps.session"]),
    "session_missing_field": (lambda sim, d: ad.Simulation.from_session(
        str(d / "nofield.session")), ["--play", "{d}/nofield.session"]),
    "play_option_bad_line": (lambda sim, d: ad.Simulation.from_options(
        ["--play", str(d / "bad.session")]), ["--play", "{d}/bad.session"]),
}


@pytest.fixture
def files(tmp_path):
    good = "\n".join(",".join(["0"] * 151) for _ in range(151)) + "\n"
    (tmp_path / "bad.csv").write_text(good.replace("0,0,0\n", "0,x,0\n", 1))
    (tmp_path / "short.csv").write_text("\n".join(good.splitlines()[:150]) + "\n")
    (tmp_path / "bad.session").write_text("--flow swirl\n# a comment\n--at 3\n--flow sideways\n")
    (tmp_path / "steps.session").write_text("--deposit 4,4\n--steps 5\n")
    (tmp_path / "nofield.session").write_text("--at 2\n--field missing.csv\n--at 4\n")
    (tmp_path / "paused.session").write_text("--deposit 4,4\n--at 3\n--paused\n--at 5\n")
    return tmp_path


@pytest.mark.parametrize("name", sorted(CASES))
def test_bad_value_gives_the_programs_message_naming_the_parameters(name, files):
    call, options, named = CASES[name]
    want = worded(named.replace("{d}", str(files)),
                  usage_message([o.replace("{d}", str(files)) for o in options]))
    sim = ad.Simulation()
    with pytest.raises(ValueError) as raised:
        call(sim, files)
    assert str(raised.value) == want


@pytest.mark.parametrize("name", sorted(SAME_AS_PROGRAM))
def test_command_line_options_give_the_programs_message(name, files):
    call, options = SAME_AS_PROGRAM[name]
    want = usage_message([o.replace("{d}", str(files)) for o in options])
    sim = ad.Simulation()
    with pytest.raises(ValueError) as raised:
        call(sim, files)
    assert str(raised.value) == want


# The module's words, written out: the parameter, its value as Python writes it, no option.
@pytest.mark.parametrize("call,message", [
    (lambda sim: setattr(sim, "diffusion", 0.00015),
     "diffusion=0.00015: not a step of the diffusion bar; use a number from 0 to 0.01 in steps "
     "of 0.0001"),
    (lambda sim: sim.deposit(151, 0),
     "x=151, y=0: a cell outside the grid; use x and y, whole numbers from 0 to 150"),
    (lambda sim: sim.step(10**12),
     "steps=1000000000000: too large; use a whole number of steps from 0 to 2147483647"),
    (lambda sim: setattr(sim, "flow", "it's"),
     "flow=\"it's\": unknown flow; use one of left-to-right, diag-down, explode, swirl, still, "
     "implode, wave"),
], ids=["diffusion", "deposit", "steps", "flow"])
def test_message_in_the_modules_words(call, message):
    with pytest.raises(ValueError) as raised:
        call(ad.Simulation())
    assert str(raised.value) == message


def test_session_fault_names_the_file_and_line(files):
    path = files / "bad.session"
    with pytest.raises(ValueError) as raised:
        ad.Simulation.from_session(str(path))
    assert str(raised.value).startswith(f'{path}: line 4: --flow "sideways": unknown flow')


# The constructor's keywords are the same setters.
@pytest.mark.parametrize("keyword,value,options,named", [
    ("flow", "sideways", ["--flow", "sideways"], "flow='sideways'"),
    ("scheme", "", ["--scheme="], "scheme=''"),
    ("diffusion", 0.0105, ["--diffusion", "0.0105"], "diffusion=0.0105"),
    ("blob_size", "tiny", ["--blob-size", "tiny"], "blob_size='tiny'"),
    ("blob_temperature", 2.0, ["--blob-temperature", "2.0"], "blob_temperature=2.0"),
    ("diffusion", 1.0, ["--diffusion", "1.0"], "diffusion=1.0"),
])
def test_constructor_keyword_gives_the_programs_message(keyword, value, options, named):
    with pytest.raises(ValueError) as raised:
        ad.Simulation(**{keyword: value})
    assert str(raised.value) == worded(named, usage_message(options))


# A string is shown as repr() writes it, whatever it holds.
@pytest.mark.parametrize("value", [
    "it's", 'say "hi"', "both ' and \"", "back\\slash", "tab\tline\nreturn\r", "\x00\x1f\x7f",
    "caf\u00e9", "\u00a0\u00ad\x85", "\u2028\u200b\ufeff", "\U0001f600", "\ue000",
])
def test_a_string_is_shown_as_repr_writes_it(value):
    with pytest.raises(ValueError) as raised:
        ad.Simulation().flow = value
    assert str(raised.value).startswith(f"flow={value!r}: unknown flow; ")


PROGRAM_OPTION = ("{}: an option of the program's command line, not of a simulation, which "
                  "takes the options of a scenario and of a session; step it with step() or "
                  "play()")

# Calls with no option of the program's own: their messages.
OWN_MESSAGES = [
    ("field_rows", lambda sim: sim.load_field(np.zeros((150, 151))),
     "a field of 150 rows of 151 values; a field has 151 rows of 151 values"),
    ("field_columns", lambda sim: sim.load_field(np.zeros((151, 152))),
     "a field of 151 rows of 152 values; a field has 151 rows of 151 values"),
    ("field_one_axis", lambda sim: sim.load_field(np.zeros(151 * 151)),
     "a field is a path or a 2-D array of numbers"),
    ("field_nan", lambda sim: sim.load_field(np.where(np.eye(151) > 0, 0.5, math.nan)),
     "row 0, column 1: nan is not a finite number"),
    ("field_infinite", lambda sim: sim.load_field(np.pad([[-math.inf]], ((7, 143), (9, 141)))),
     "row 7, column 9: -inf is not a finite number"),
    ("options_steps", lambda sim: ad.Simulation.from_options(["--steps", "5"]),
     PROGRAM_OPTION.format("--steps")),
    ("options_batch", lambda sim: ad.Simulation.from_options(["--flow", "swirl", "--batch"]),
     PROGRAM_OPTION.format("--batch")),
    ("options_output", lambda sim: ad.Simulation.from_options(["--output=out"]),
     PROGRAM_OPTION.format("--output")),
    ("samples_of_free_slot", lambda sim: sim.samples(0),
     "slot=0: no slice is open there; none is open"),
    ("samples_of_closed_slot", lambda sim: (sim.slice(1, 1, 5, 5), sim.slice(1, 1, 5, 6),
                                            sim.close_slice(0), sim.samples(0)),
     "slot=0: no slice is open there; the open slots are 1"),
]


@pytest.mark.parametrize("name,call,message", OWN_MESSAGES, ids=[c[0] for c in OWN_MESSAGES])
def test_call_without_an_option_gives_its_message(name, call, message):
    sim = ad.Simulation()
    with pytest.raises(ValueError) as raised:
        call(sim)
    assert str(raised.value) == message


# A refused call changes nothing: the state before it, slices and session included.
@pytest.mark.parametrize("name", ["flow_unknown", "diffusion_between_steps", "fifth_slice",
                                  "load_field_bad_csv", "close_free_slot",
                                  "deposit_right_of_grid", "slice_off_grid"])
def test_refused_call_leaves_the_state_alone(name, files):
    call = CASES[name][0]
    sim = ad.Simulation.from_options(["--flow", "swirl", "--blob-size", "large", "--deposit",
                                      "40,75", "--at", "5", "--deposit", "60,60"])
    sim.step(3)
    if name == "fifth_slice":
        # The four slices first; only the fifth is refused.
        four_slices(sim)
        call = lambda sim, d: sim.slice(1, 1, 2, 2)  # noqa: E731
    before = state_of(sim)
    with pytest.raises(ValueError):
        call(sim, files)
    assert state_of(sim) == before
    reference = ad.Simulation.from_options(["--flow", "swirl", "--blob-size", "large",
                                            "--deposit", "40,75", "--at", "5", "--deposit",
                                            "60,60"])
    reference.step(3)
    if name == "fifth_slice":
        four_slices(reference)
    sim.step(4)
    reference.step(4)
    assert state_of(sim) == state_of(reference)


# animate's refusals name its parameters too, the file as repr() writes it.
def test_animate_refusals_name_the_parameters(tmp_path):
    movie = tmp_path / "it's.mkv"
    movie.write_bytes(b"kept")
    with pytest.raises(ad.WriteError) as raised:
        ad.Simulation().animate(movie, 2, 1)
    assert str(raised.value) == (f"{str(movie)!r} exists and would be replaced; pass force=True "
                                 "to replace it, or choose another path")
    assert movie.read_bytes() == b"kept"

    other = tmp_path / "a.avi"
    want = worded(f"path={str(other)!r}", program_message(
        ["--batch", "--steps", "2", "--every", "1", "--animation", str(other)]))
    with pytest.raises(ValueError) as raised:
        ad.Simulation().animate(other, 2, 1)
    assert str(raised.value) == want
