"""progress=True on step(), play(), run() and animate(): a tqdm bar (tqdm.auto) of the call's
steps, moved at most ten times a second, left at the steps taken and closed however the call
ends; without tqdm, ImportError naming the Debian package before any step. Each case runs in a
child interpreter, most with a stand-in tqdm that notes what the module asks of it."""

import json
import shutil
import subprocess
import sys

import pytest

# A stand-in for tqdm.auto that notes each call with its time.
FAKE_TQDM = r"""
import sys, time, types
calls = []
class Bar:
    def __init__(self, total=None, **options):
        calls.append(["new", total, time.monotonic()])
    def update(self, n):
        calls.append(["update", n, time.monotonic()])
    def close(self):
        calls.append(["close", None, time.monotonic()])
auto = types.ModuleType("tqdm.auto")
auto.tqdm = Bar
package = types.ModuleType("tqdm")
package.auto = auto
sys.modules["tqdm"], sys.modules["tqdm.auto"] = package, auto
"""

# The calls, each long enough to move the bar several times; `sim` and `folder` are given.
CALLS = {
    "step": ("sim.step(15000, progress=True)", 15000),
    "play": ("sim = ad.Simulation.from_options(OPTIONS + ['--at', '15000']); "
             "sim.play(progress=True)", 15000),
    "run": ("sim.run(15000, 5000, progress=True)", 15000),
    "animate": ("sim.animate(os.path.join(folder, 'a.mkv'), 1500, 100, progress=True)", 1500),
}

CHILD = FAKE_TQDM + r"""
import json, os, tempfile
import advection_diffusion as ad
OPTIONS = ["--flow", "swirl", "--scheme", "lax-wendroff", "--deposit", "40,75"]
sim = ad.Simulation.from_options(OPTIONS)
with tempfile.TemporaryDirectory() as folder:
    exec(sys.argv[1])
print(json.dumps({"calls": calls, "steps": sim.steps}))
"""


def child(code, *args):
    done = subprocess.run([sys.executable, "-c", code, *args], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    return done


def assert_bar(calls, total, taken):
    kinds = [c[0] for c in calls]
    assert kinds[0] == "new" and calls[0][1] == total
    assert kinds[-1] == "close" and kinds.count("close") == 1 and kinds.count("new") == 1
    updates = [c for c in calls if c[0] == "update"]
    assert all(n > 0 for _, n, _ in updates)
    assert sum(n for _, n, _ in updates) == taken, "the bar is left at the steps taken"
    # At most ten moves a second: the moves but the last (made once the steps are over) span
    # at least 0.1 s each from the bar's start, give or take the time one move takes (0.05 s:
    # a busy machine delays some more than others).
    moments = [calls[0][2]] + [t for _, _, t in updates[:-1]]
    span = moments[-1] - moments[0]
    assert len(moments) - 1 <= (span + 0.05) / 0.1, (len(moments), span)


@pytest.mark.parametrize("call", sorted(CALLS))
def test_bar_of_the_calls_steps(call):
    if call == "animate" and not shutil.which("ffmpeg"):
        pytest.skip("animate() needs ffmpeg")
    code, total = CALLS[call]
    got = json.loads(child(CHILD, code).stdout)
    assert got["steps"] == total
    assert_bar(got["calls"], total, total)
    print(f"{call}: {sum(c[0] == 'update' for c in got['calls'])} moves")


# Lax-Wendroff's fastest wave under Diagonal, some hundred steps from overflowing.
OVERFLOW = r"""
import numpy as np
columns = np.arange(151)
wave = np.sin(2 * np.pi * columns / 5.8)
sim = ad.Simulation(flow="diag-down", scheme="lax-wendroff")
sim.load_field(3e303 * np.outer(wave, wave))
try:
    sim.step(10000, progress=True)
except ad.StepOverflowError:
    pass
"""


def test_bar_closed_at_the_steps_taken_when_the_call_raises():
    got = json.loads(child(CHILD, OVERFLOW).stdout)
    assert 0 < got["steps"] < 10000
    assert_bar(got["calls"], 10000, got["steps"])


def test_real_bar_ends_at_the_steps_taken():
    done = child("import advection_diffusion as ad; "
                 "print(ad.Simulation().step(321, progress=True))")
    assert done.stdout == "321\n"
    assert "321/321" in done.stderr.rsplit("\r", 1)[-1], done.stderr


HIDDEN_TQDM = r"""
import os, sys, tempfile
sys.modules["tqdm"] = sys.modules["tqdm.auto"] = None   # as if python3-tqdm were missing
import advection_diffusion as ad
sim = ad.Simulation.from_options(["--deposit", "40,75", "--at", "50"])
folder = tempfile.mkdtemp()
path = os.path.join(folder, "a.mkv")
for call in (lambda: sim.step(50, progress=True), lambda: sim.play(progress=True),
             lambda: sim.run(50, 10, progress=True),
             lambda: sim.animate(path, 50, 10, progress=True)):
    try:
        call()
        print("no error")
    except ImportError as e:
        print(f"ImportError: {e}")
print("steps", sim.steps, "file", os.path.exists(path))
# Without progress=True, no tqdm is needed.
print("taken", sim.step(5), sim.run(5, 5).sizes["time"])
"""


def test_without_tqdm_import_error_names_the_package_before_any_step():
    lines = child(HIDDEN_TQDM).stdout.splitlines()
    message = ("ImportError: progress=True needs tqdm: install Debian's python3-tqdm "
               "(apt install python3-tqdm)")
    assert lines == [message] * 4 + ["steps 0 file False", "taken 5 2"]
