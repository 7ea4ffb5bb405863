"""A simulation stepped from Python and a batch run of the same options agree bit for bit at
every output step: the field, the time, every slice's samples and the picture. The scenarios
are built both from the options and through the module's own calls, and a session is played
from its file (--play and from_session) and from --at options given inline."""

import pytest

import advection_diffusion as ad
from conftest import assert_matches_output, batch_run, output_steps, random_field, write_field_csv

# Each scenario: its options, the run's steps and the steps between outputs. "FIELD" stands for
# a field file the test writes.
SCENARIOS = {
    "left_to_right_upwind": (
        ["--blob-size", "large", "--blob-temperature", "0.8", "--deposit", "30,75",
         "--slice", "0,75,150,75"], 40, 10),
    "swirl_lax_wendroff_diffusion": (
        ["--flow", "swirl", "--scheme", "lax-wendroff", "--diffusion", "0.0004",
         "--blob-size", "medium", "--blob-temperature", "0.5", "--deposit", "40,75",
         "--deposit", "75,40", "--slice", "0,75,150,75", "--slice", "75,0,75,150"], 45, 15),
    "drawn_slice_off_the_grid": (
        ["--drawn-slice", "-20,-30,300,160", "--flow", "diag-down", "--diffusion", "0.01",
         "--blob-size", "small", "--blob-temperature", "1", "--deposit", "75,75",
         "--deposit", "0,75", "--slice", "150,0,0,150"], 30, 7),
    "explode_lax_wendroff": (
        ["--flow", "explode", "--scheme", "lax-wendroff", "--blob-size", "small",
         "--blob-temperature", "0.3", "--deposit", "75,75", "--deposit", "150,150"], 25, 5),
    "implode_wave_still": (
        ["--flow", "implode", "--diffusion", "0.0001", "--blob-size", "large",
         "--deposit", "20,20", "--flow", "wave", "--slice", "10,0,10,150"], 20, 10),
    "field_file_still_diffusion": (
        ["--field", "FIELD", "--flow", "still", "--diffusion", "0.005", "--blob-temperature",
         "0", "--deposit", "75,75", "--slice", "0,0,150,150"], 12, 4),
    "field_file_wave_lax_wendroff": (
        ["--flow", "wave", "--scheme", "lax-wendroff", "--field", "FIELD",
         "--slice", "0,150,150,0", "--slice", "3,4,3,4"], 18, 6),
}

# The module's call for each scenario option; an option without one (--drawn-slice) may only
# lead, and is given to from_options.
CALLS = {
    "--flow": lambda sim, v: setattr(sim, "flow", v),
    "--scheme": lambda sim, v: setattr(sim, "scheme", v),
    "--diffusion": lambda sim, v: setattr(sim, "diffusion", float(v)),
    "--blob-size": lambda sim, v: setattr(sim, "blob_size", v),
    "--blob-temperature": lambda sim, v: setattr(sim, "blob_temperature", float(v)),
    "--deposit": lambda sim, v: sim.deposit(*map(int, v.split(","))),
    "--slice": lambda sim, v: sim.slice(*map(int, v.split(","))),
    "--field": lambda sim, v: sim.load_field(v),
}


def by_calls(options):
    pairs = list(zip(options[::2], options[1::2]))
    lead = []
    while pairs and pairs[0][0] not in CALLS:
        lead += pairs.pop(0)
    sim = ad.Simulation.from_options(lead)
    for option, value in pairs:
        CALLS[option](sim, value)
    return sim


def with_field(options, tmp_path):
    if "FIELD" not in options:
        return options
    path = write_field_csv(tmp_path / "start.csv", random_field(7, -0.5, 1.5))
    return [str(path) if o == "FIELD" else o for o in options]


def step_through(sim, run, steps, every):
    for step in output_steps(steps, every):
        before = sim.steps
        assert sim.step(step - before) == step - before
        assert_matches_output(sim, run, step)


@pytest.mark.parametrize("build", ["options", "calls"])
@pytest.mark.parametrize("name", sorted(SCENARIOS))
def test_scenario_matches_batch_run(name, build, tmp_path):
    options, steps, every = SCENARIOS[name]
    options = with_field(options, tmp_path)
    run = batch_run(tmp_path / "batch", steps, every, options)
    assert run.steps() == output_steps(steps, every)
    sim = ad.Simulation.from_options(options) if build == "options" else by_calls(options)
    step_through(sim, run, steps, every)


# Actions at several steps, slices opened and closed, a flow, a scheme and a field file on the
# way. Outputs every 5 steps fall both on and between the --at steps.
SESSION = """\
# a session for the comparison with a batch run
--flow swirl
--blob-size large
--deposit 40,75
--slice 0,75,150,75
--at 5
--scheme lax-wendroff
--diffusion 0.0003
--at 12
--blob-size small
--deposit 100,100
--slice 75,0,75,150
--at 20
--close-slice 0
--blob-temperature 0.4
--drawn-slice -10,75,200,75
--flow wave
--deposit 75,75
--at 27
--field start.csv
--scheme upwind
--at 30
"""


def session_options(folder):
    """The session as options: its lines, the field file's path made whole."""
    options = []
    for line in SESSION.splitlines():
        if line and not line.startswith("#"):
            option, value = (line.split(" ", 1) + [None])[:2]
            if option == "--field":
                value = str(folder / value)
            options += [option] + ([value] if value is not None else [])
    return options


@pytest.mark.parametrize("way", ["from_session", "play_option", "at_options"])
def test_session_matches_batch_run(way, tmp_path):
    write_field_csv(tmp_path / "start.csv", random_field(11))
    path = tmp_path / "lecture.session"
    path.write_text(SESSION)
    if way == "at_options":
        options = session_options(tmp_path)
        sim = ad.Simulation.from_options(options)
    else:
        options = ["--play", str(path)]
        sim = (ad.Simulation.from_session(str(path)) if way == "from_session"
               else ad.Simulation.from_options(options))
    run = batch_run(tmp_path / "batch", 30, 5, options)
    assert sim.session_pending
    step_through(sim, run, 30, 5)
    assert not sim.session_pending


def test_play_runs_to_the_session_end_as_a_batch_run_of_the_session(tmp_path):
    write_field_csv(tmp_path / "start.csv", random_field(11))
    path = tmp_path / "lecture.session"
    path.write_text(SESSION)
    # Without --steps a batch run of a session runs to its last --at, as play() does.
    run = batch_run(tmp_path / "batch", None, 30, ["--play", str(path)])
    assert run.steps() == [0, 30]
    sim = ad.Simulation.from_session(str(path))
    sim.step(3)
    assert sim.play() == 27
    assert sim.play() == 0
    assert_matches_output(sim, run, 30)
