"""The settings read back in the command line's words, and the setters take them again: each
value of flow, scheme and blob_size reads back as given, and a simulation given the value read
back steps exactly as the command line's option of that value makes it step."""

import pytest

import advection_diffusion as ad

# The values the program's --help lists for each option.
VALUES = {
    "flow": ("--flow", ["left-to-right", "diag-down", "explode", "swirl", "still", "implode",
                        "wave"]),
    "scheme": ("--scheme", ["upwind", "lax-wendroff"]),
    "blob_size": ("--blob-size", ["small", "medium", "large"]),
}
CASES = [(name, value) for name, (_, values) in VALUES.items() for value in values]


@pytest.mark.parametrize("name,value", CASES, ids=[f"{n}={v}" for n, v in CASES])
def test_a_setting_reads_back_in_the_command_lines_words(name, value):
    option = VALUES[name][0]
    # A start from another value, so that the setter has something to change.
    sim = ad.Simulation.from_options(["--flow", "wave", "--scheme", "lax-wendroff",
                                      "--blob-size", "small"])
    setattr(sim, name, value)
    assert getattr(sim, name) == value
    assert getattr(ad.Simulation.from_options([option, value]), name) == value

    again = ad.Simulation(**{name: getattr(sim, name)})
    want = ad.Simulation.from_options([option, value])
    for s in (again, want):
        s.deposit(75, 75)
        s.step(20)
    assert again.field.tobytes() == want.field.tobytes()
    assert repr(again) == repr(want)
