"""run(): the time series of a run as an xarray.Dataset. Each frame is the batch run's output of
the same step, bit for bit: the field CSV, the time, and every open slice's CSV table, slices
opened and closed by a session on the way included. Without xarray it raises ImportError naming
the Debian package before any step; Ctrl+C ends it with the frames so far and the state whole."""

import json
import subprocess
import sys

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import (assert_same_bits, interrupted_child, batch_run, output_steps, read_field_csv,
                      read_slice_csv)

# A session that opens and closes slices and changes the flow and the scheme mid-run; its slots
# are reused (slot 0 closed at 12, taken again at 20).
SESSION = ["--flow", "swirl", "--blob-size", "large", "--deposit", "40,75",
           "--slice", "0,75,150,75", "--at", "5", "--scheme", "lax-wendroff",
           "--slice", "75,0,75,150", "--at", "12", "--close-slice", "0", "--diffusion", "0.0003",
           "--at", "20", "--drawn-slice", "-10,75,200,75", "--flow", "wave",
           "--at", "23", "--slice", "3,4,9,4"]

# Each case: options, steps, every.
CASES = {
    "session_slices_open_and_close": (SESSION, 30, 4),
    "every_divides_steps": (["--flow", "explode", "--deposit", "75,75"], 20, 5),
    "one_output_per_step": (["--flow", "diag-down", "--deposit", "30,30",
                             "--slice", "0,0,150,150"], 6, 1),
    "every_beyond_steps": (["--deposit", "20,75"], 7, 50),
}


def assert_frame_is_output(ds, k, run, step):
    row = run.row(step)
    assert int(ds.step[k]) == step
    assert float(row["time"]).hex() == float(ds.time[k]).hex(), f"step {step}: time"
    assert_same_bits(ds.temperature[k].values, read_field_csv(run.folder / row["field_csv"]),
                     f"step {step}: the field")
    listed = {int(name.split("_")[1]): value for name, value in row.items()
              if name.startswith("slice_") and value}
    open_slots = [int(s) for s in ds.slot[ds.slice_open[k].values].values]
    assert open_slots == sorted(listed), f"step {step}: the open slots"
    for slot in range(4):
        at = ds.isel(time=k).sel(slot=slot)
        if slot not in listed:
            assert np.isnan(at.slice_temperature.values).all()
            assert (at.slice_column.values == -1).all() and (at.slice_row.values == -1).all()
            continue
        table = read_slice_csv(run.folder / listed[slot])
        n = len(table)
        assert [[int(v) for v in r[1:3]] for r in table] == \
            [[int(c), int(r)] for c, r in zip(at.slice_column.values[:n], at.slice_row.values[:n])]
        assert_same_bits(at.slice_temperature.values[:n], [float(r[3]) for r in table],
                         f"step {step}: slot {slot}'s samples")
        # Past its samples, the slot is padded.
        assert np.isnan(at.slice_temperature.values[n:]).all()
        assert (at.slice_column.values[n:] == -1).all()


@pytest.mark.parametrize("name", sorted(CASES))
def test_each_frame_is_the_batch_runs_output_of_its_step(name, tmp_path):
    options, steps, every = CASES[name]
    run = batch_run(tmp_path / "batch", steps, every, options)
    sim = ad.Simulation.from_options(options)
    ds = sim.run(steps, every)
    assert list(ds.step.values) == output_steps(steps, every) == run.steps()
    assert ds.temperature.dims == ("time", "y", "x")
    assert ds.temperature.shape == (len(run.steps()), 151, 151)
    assert ds.attrs == {"steps": steps, "every": every, "interrupted": 0}
    for k, step in enumerate(run.steps()):
        assert_frame_is_output(ds, k, run, step)
    # The simulation is at the last frame, and each frame is a copy of its own.
    assert sim.steps == steps
    assert sim.field.tobytes() == ds.temperature[-1].values.tobytes()
    assert ds.temperature.values.base is not sim


def test_slice_ends_are_as_each_slice_took_them():
    sim = ad.Simulation.from_options(SESSION)
    ds = sim.run(30, 10)
    last = ds.isel(time=-1)
    ends = {int(s): tuple(int(v) for v in last.slice_ends.sel(slot=s).values)
            for s in last.slot[last.slice_open.values].values}
    # The drawn slice keeps its ends off the grid.
    assert ends == sim.slices == {0: (-10, 75, 200, 75), 1: (75, 0, 75, 150), 2: (3, 4, 9, 4)}
    first = ds.isel(time=0)
    assert [bool(v) for v in first.slice_open.values] == [True, False, False, False]
    assert tuple(int(v) for v in first.slice_ends.sel(slot=0).values) == (0, 75, 150, 75)


def test_positions_and_coordinates():
    ds = ad.Simulation().run(3, 2)
    assert list(ds.step.values) == [0, 2, 3]
    assert ds.x.values[0] == 0.0 and ds.x.values[-1] == 1.0
    assert [v.hex() for v in ds.x.values] == [(j * (1 / 150)).hex() for j in range(151)]
    assert [v.hex() for v in ds.y.values] == [(i * (1 / 150)).hex() for i in range(151)]
    assert list(ds.slot.values) == [0, 1, 2, 3]
    assert list(ds.end.values) == ["x0", "y0", "x1", "y1"]
    # No slice: the sample dimension is empty.
    assert ds.slice_temperature.shape == (3, 4, 0)


def test_a_later_run_counts_its_outputs_from_its_own_start():
    sim = ad.Simulation.from_options(["--deposit", "30,75"])
    sim.step(3)
    ds = sim.run(10, 4)
    assert list(ds.step.values) == [3, 7, 11, 13]
    again = ad.Simulation.from_options(["--deposit", "30,75"])
    for k, step in enumerate([3, 7, 11, 13]):
        again.step(step - again.steps)
        assert again.field.tobytes() == ds.temperature[k].values.tobytes()
        assert again.time.hex() == float(ds.time[k]).hex()


def test_no_steps_gives_the_present_state():
    sim = ad.Simulation.from_options(["--deposit", "30,75"])
    ds = sim.run(0, 5)
    assert list(ds.step.values) == [0]
    assert ds.temperature[0].values.tobytes() == sim.field.tobytes()


@pytest.mark.parametrize("steps, every", [(-1, 5), (10, 0), (10, -3)])
def test_values_the_parser_refuses(steps, every):
    sim = ad.Simulation.from_options(["--deposit", "30,75"])
    with pytest.raises(ValueError):
        sim.run(steps, every)
    assert sim.steps == 0


# Lax-Wendroff's fastest-growing wave under Diagonal, about 3 % a step, some steps from
# overflowing.
COLUMNS = np.arange(151)
GROWING = 3e303 * np.outer(np.sin(2 * np.pi * COLUMNS / 5.8), np.sin(2 * np.pi * COLUMNS / 5.8))


def growing():
    sim = ad.Simulation(flow="diag-down", scheme="lax-wendroff")
    sim.load_field(GROWING)
    return sim


def test_overflow_raises_with_the_state_whole():
    sim = growing()
    with pytest.raises(ad.StepOverflowError):
        sim.run(1000, 10)
    taken = sim.steps
    assert 0 < taken < 1000
    fresh = growing()
    fresh.step(taken)
    assert fresh.field.tobytes() == sim.field.tobytes()


def child(code, *args, env=None):
    done = subprocess.run([sys.executable, "-c", code, *args], capture_output=True, text=True,
                          timeout=120, env=env)
    return done.returncode, done.stdout, done.stderr


HIDDEN_XARRAY = r"""
import sys
sys.modules["xarray"] = None   # as if python3-xarray were not installed
import advection_diffusion as ad
sim = ad.Simulation.from_options(["--deposit", "30,75"])
try:
    sim.run(10, 2)
except ImportError as e:
    print(f"ImportError: {e}")
print("steps", sim.steps)
"""


def test_without_xarray_import_error_names_the_package_before_any_step():
    status, out, err = child(HIDDEN_XARRAY)
    assert status == 0, err
    assert out.splitlines() == [
        "ImportError: run() needs xarray: install Debian's python3-xarray "
        "(apt install python3-xarray)", "steps 0"]


# A run far longer than the test: SIGINT once it is surely under way. The child prints the
# dataset's steps and flags, and checks its state against the last frame and a fresh run.
INTERRUPTED = r"""
import json, sys, threading
import xarray   # imported before the timer starts: run() would import it first
import advection_diffusion as ad
options = ["--flow", "swirl", "--deposit", "40,75", "--slice", "0,75,150,75"]
sim = ad.Simulation.from_options(options)
threading.Timer(0.5, lambda: print("started", flush=True)).start()
ds = sim.run(10**9, 500)
fresh = ad.Simulation.from_options(options)
fresh.step(sim.steps)
print(json.dumps({
    "steps": [int(s) for s in ds.step.values], "interrupted": ds.attrs["interrupted"],
    "taken": sim.steps,
    "last_is_state": ds.temperature[-1].values.tobytes() == sim.field.tobytes(),
    "last_time": float(ds.time[-1]).hex() == sim.time.hex(),
    "fresh_same": fresh.field.tobytes() == sim.field.tobytes(),
    "samples_same": ds.slice_temperature[-1, 0].values.tobytes()
                    == sim.samples(0)["temperature"].tobytes(),
    "stepped_on": sim.step(2)}), flush=True)
"""


def test_ctrl_c_ends_the_run_with_the_frames_so_far_and_the_state_whole():
    status, out, err = interrupted_child(["-c", INTERRUPTED])
    assert status == 0, err
    got = json.loads(out)
    taken = got["taken"]
    assert 0 < taken < 10**9
    assert got["interrupted"] == 1
    # The output steps so far, then the state reached (unless that was an output step).
    assert got["steps"] == sorted(set(range(0, taken + 1, 500)) | {taken})
    assert got["last_is_state"] and got["last_time"] and got["fresh_same"]
    assert got["samples_same"]
    assert got["stepped_on"] == 2
