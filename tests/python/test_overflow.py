"""A step that would overflow raises StepOverflowError (an ArithmeticError) with the advice, the
state left exactly as after the last step taken, and the steps before it in the same call
kept; a batch run of the same options stops at the same step with the same field."""

import re

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import assert_matches_output, batch_run, state_of, write_field_csv

COLUMNS = np.arange(151)
# Lax-Wendroff's fastest-growing wave under Diagonal (5.8 cells long on each axis, about 3 % a
# step), large enough to overflow some steps on.
GROWING = 3e303 * np.outer(np.sin(2 * np.pi * COLUMNS / 5.8), np.sin(2 * np.pi * COLUMNS / 5.8))
# A block hot enough that Diagonal's upwind differences overflow, harmless under Left To Right.
BLOCK = np.zeros((151, 151))
BLOCK[60:90, 60:90] = 1.1e306

ADVICE = {
    "lax-wendroff": 'Set scheme = "upwind" and diffusion = 0, then step on.',
    "upwind": "Set diffusion = 0 or deposit cooler fluid over the hottest region, then step on.",
}

# Each case: the field, the options after it, the scheme at the overflow, and how the advice
# the steps can go on from there.
CASES = {
    "lax_wendroff_growth": (GROWING, ["--flow", "diag-down", "--scheme", "lax-wendroff"],
                            "lax-wendroff", {"scheme": "upwind", "diffusion": 0.0}),
    "session_turns_to_diagonal": (BLOCK, ["--at", "3", "--flow", "diag-down"], "upwind",
                                  {"flow": "left-to-right"}),
}


def start(case, folder):
    field, options, _, _ = CASES[case]
    path = write_field_csv(folder / "start.csv", field)
    options = ["--field", str(path), *options]
    return options, ad.Simulation.from_options(options)


def test_overflow_error_is_an_arithmetic_error():
    assert issubclass(ad.StepOverflowError, ArithmeticError)


@pytest.mark.parametrize("case", sorted(CASES))
def test_refused_step_leaves_the_state_and_keeps_the_steps_before(case, tmp_path):
    options, one_by_one = start(case, tmp_path)
    scheme, going_on = CASES[case][2], CASES[case][3]
    # One step a call, the state noted before each, up to the step refused.
    while True:
        before = state_of(one_by_one)
        try:
            assert one_by_one.step(1) == 1
        except ad.StepOverflowError as error:
            raised = str(error)
            break
        assert one_by_one.steps < 1000, "no overflow"
    kept = before["steps"]
    assert kept >= 3, f"the overflow came at step {kept + 1}; the case needs steps before it"
    assert state_of(one_by_one) == before
    # The message names the step, the time and the steps kept, then gives the advice.
    match = re.fullmatch(r"step (\d+) at time (\S+) would overflow; the simulation stopped "
                         r"before it, after step (\d+)\. (.*)", raised, re.S)
    assert match, raised
    assert int(match[1]) == kept + 1 and int(match[3]) == kept
    assert float(match[2]).hex() == one_by_one.time.hex()
    assert match[4].endswith(ADVICE[scheme]), match[4]

    # A call of many steps keeps those it took before the refused one.
    _, at_once = start(case, tmp_path)
    with pytest.raises(ad.StepOverflowError) as again:
        at_once.step(10**6)
    assert str(again.value) == raised
    assert state_of(at_once) == before
    # Asked again, the step is refused again and changes nothing.
    with pytest.raises(ad.StepOverflowError):
        at_once.step(5)
    assert state_of(at_once) == before

    # A batch run stops before the same step, its last output the same state.
    run = batch_run(tmp_path / "batch", kept + 10, 1, options, expect_status=3)
    assert run.steps()[-1] == kept
    assert_matches_output(at_once, run, kept)

    # With the change the case names (for Lax-Wendroff, the advice), the steps go on.
    for name, value in going_on.items():
        setattr(at_once, name, value)
    assert at_once.step(5) == 5 and at_once.steps == kept + 5
