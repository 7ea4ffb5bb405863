"""What the Python module's tests share: the built program (ADS_PROGRAM), batch runs of it read
back exactly, and the comparisons of a simulation's state with a batch run's outputs."""

import csv
import io
import os
import pathlib
import re
import subprocess

import numpy as np
import pytest

PREFIX = "advection-diffusion: "


def program_path():
    path = os.environ.get("ADS_PROGRAM")
    if not path:
        pytest.fail("ADS_PROGRAM names no program: set it to the built advection-diffusion")
    return path


@pytest.fixture(scope="session")
def program():
    return program_path()


def run_program(args, cwd=None):
    """The program with no display, its status and standard error."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run([program_path(), *args], cwd=cwd, env=env, capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stderr


def program_message(args, cwd=None):
    """The message the program refuses `args` with, exactly as given, without its name."""
    status, err = run_program(args, cwd=cwd)
    assert status == 2, f"the program accepted {args}: status {status}, {err!r}"
    lines = err.splitlines()
    assert len(lines) == 1 and lines[0].startswith(PREFIX), err
    return lines[0][len(PREFIX):]


def usage_message(args, cwd=None):
    """The message a batch run of `args` refuses them with, without the program's name."""
    return program_message(["--batch", "--steps", "1", *args], cwd=cwd)


# What the program's usage errors end with, which the module's never do.
TAIL = "; see --help"
# The value forms the program's rules show, as the module's show them.
FORMS = {"use X,Y,": "use x and y,", "use X0,Y0,X1,Y1,": "use x0, y0, x1 and y1,"}


def worded(named, message):
    """The program's `message` about one option and its value, worded as the module words it:
    the call's parameters `named` in front, the forms in the call's words, no tail (a field
    file's faults have none)."""
    message = message.removesuffix(TAIL)
    found = re.fullmatch(r'--[a-z-]+(?: "[^"]*")?: (.*)', message)
    assert found, message
    what = found.group(1)
    for form, call_form in FORMS.items():
        what = what.replace(form, call_form)
    return f"{named}: {what}"


def read_field_csv(path):
    """A field CSV as float64, each value read by float() from its shortest round-trip text."""
    text = pathlib.Path(path).read_text()
    rows = [[float(v) for v in line.split(",")] for line in text.split("\n") if line]
    return np.array(rows, dtype=np.float64)


class BatchRun:
    """A finished batch run's record: the rows of run.csv, each a dict of its columns."""

    def __init__(self, folder, status, stderr):
        self.folder = pathlib.Path(folder)
        self.status = status
        self.stderr = stderr
        with open(self.folder / "run.csv", newline="") as record:
            lines = record.read().splitlines()
        assert lines[0].startswith("# advection-diffusion --batch"), lines[0]
        self.rows = list(csv.DictReader(lines[1:]))

    def row(self, step):
        found = [r for r in self.rows if int(r["step"]) == step]
        assert len(found) == 1, f"step {step} is not an output of {self.folder}"
        return found[0]

    def steps(self):
        return [int(r["step"]) for r in self.rows]


def batch_run(folder, steps, every, options, expect_status=0):
    """A batch run into `folder`; steps None gives no --steps (a session's own end)."""
    args = ["--batch", *(["--steps", str(steps)] if steps is not None else []), "--every",
            str(every), "--output", str(folder), "--quiet", *options]
    status, err = run_program(args)
    assert status == expect_status, f"{args}: status {status}: {err}"
    return BatchRun(folder, status, err)


def output_steps(steps, every):
    return sorted(set(range(0, steps + 1, every)) | {steps})


def bits(values):
    return np.ascontiguousarray(values, dtype=np.float64).view(np.uint64)


def assert_same_bits(got, want, what):
    got, want = bits(got), bits(want)
    assert got.shape == want.shape, f"{what}: shape {got.shape}, batch {want.shape}"
    differ = np.argwhere(got != want)
    assert differ.size == 0, (f"{what}: {len(differ)} values differ, first at {differ[0]}: "
                              f"{got[tuple(differ[0])].view(np.float64)!r} against "
                              f"{want[tuple(differ[0])].view(np.float64)!r}")


def read_slice_csv(path):
    with open(path, newline="") as table:
        rows = list(csv.reader(table))
    assert rows[0] == ["sample", "column", "row", "temperature"], rows[0]
    return rows[1:]


def decode_png(path):
    from PIL import Image

    with Image.open(path) as image:
        return np.asarray(image.convert("RGB"))


def assert_matches_output(sim, run, step, check_picture=True):
    """The simulation's state is the batch run's output of `step`, bit for bit."""
    row = run.row(step)
    assert sim.steps == step
    assert float(row["time"]).hex() == sim.time.hex(), f"step {step}: time"
    assert_same_bits(sim.field, read_field_csv(run.folder / row["field_csv"]),
                     f"step {step}: the field")
    # The slots the record lists at this step are the open slices, each with its samples.
    listed = {int(k.split("_")[1]): v for k, v in row.items()
              if k.startswith("slice_") and v}
    assert sorted(listed) == sorted(sim.slices), f"step {step}: the open slices"
    for slot, name in listed.items():
        table = read_slice_csv(run.folder / name)
        samples = sim.samples(slot)
        assert len(samples) == len(table), f"step {step}: slice {slot}: samples"
        assert [[int(v) for v in r[:3]] for r in table] == \
            [[int(s["sample"]), int(s["column"]), int(s["row"])] for s in samples]
        assert_same_bits(samples["temperature"], [float(r[3]) for r in table],
                         f"step {step}: slice {slot}'s temperatures")
    if check_picture:
        assert np.array_equal(sim.picture(), decode_png(run.folder / row["field_png"])), \
            f"step {step}: the picture's pixels"
        # A notebook's picture is the same at scale 3, each cell 3 x 3 pixels.
        assert np.array_equal(decode_png(io.BytesIO(sim._repr_png_())),
                              np.repeat(np.repeat(sim.picture(), 3, axis=0), 3, axis=1)), \
            f"step {step}: the notebook picture's pixels"


def state_of(sim):
    """Everything a simulation's state holds that Python can read."""
    return {
        "field": sim.field.tobytes(),
        "time": sim.time.hex(),
        "steps": sim.steps,
        "flow": sim.flow,
        "scheme": sim.scheme,
        "diffusion": sim.diffusion.hex(),
        "blob_size": sim.blob_size,
        "blob_temperature": sim.blob_temperature.hex(),
        "slices": dict(sim.slices),
        "samples": {k: sim.samples(k).tobytes() for k in sim.slices},
        "session_pending": sim.session_pending,
    }


def write_field_csv(path, values):
    """A field file in the batch run's form: shortest round-trip text (repr) of each value."""
    with open(path, "w") as out:
        for row in values:
            out.write(",".join(repr(float(v)) for v in row) + "\n")
    return path


def random_field(seed, low=0.0, high=1.0):
    rng = np.random.default_rng(seed)
    return rng.uniform(low, high, size=(151, 151))


def interrupted_child(args, timeout=60):
    """A child interpreter run with `args` (e.g. ["-c", SCRIPT]) that prints "started" once it is
    under way and is then sent SIGINT: its status, standard output and standard error. The
    timeout is a hang guard only."""
    import signal
    import sys
    child = subprocess.Popen([sys.executable, *args], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n", child.stderr.read()
        os.kill(child.pid, signal.SIGINT)
        out, err = child.communicate(timeout=timeout)
    finally:
        child.kill()
        child.wait()
    return child.returncode, out, err
