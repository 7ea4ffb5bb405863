"""show(): the simulation's picture displayed once through IPython's display machinery and
updated in place (one display id) as the steps go, at most about ten times a second, each
picture that of an output step and the last that of the state reached, also when Ctrl+C stops
it. A notebook shows a simulation at about 450 pixels across. The display cases run in a child
interpreter whose IPython shell notes every picture published."""

import io
import json
import subprocess
import sys

import numpy as np
from PIL import Image

import advection_diffusion as ad
from conftest import interrupted_child

# An IPython shell in the child whose display publisher notes each publication: its display
# id, whether it updates, its time, and its PNG (hex).
SHELL = r"""
import json, sys, time
from IPython.core.displaypub import DisplayPublisher
from IPython.core.interactiveshell import InteractiveShell
shown = []
class Noting(DisplayPublisher):
    def publish(self, data, metadata=None, source=None, *, transient=None, update=False, **_):
        shown.append({"id": (transient or {}).get("display_id"), "update": update,
                      "at": time.monotonic(), "png": "".join(data["image/png"].split())})
shell = InteractiveShell.instance()
shell.display_pub = Noting(shell=shell)
import advection_diffusion as ad
OPTIONS = ["--flow", "swirl", "--scheme", "lax-wendroff", "--deposit", "40,75",
           "--slice", "0,75,150,75"]
"""

SHOW = SHELL + r"""
sim = ad.Simulation.from_options(OPTIONS)
taken = sim.show(int(sys.argv[1]), int(sys.argv[2]))
import base64
last = base64.b64encode(sim._repr_png_()).decode()
print(json.dumps({"taken": taken, "steps": sim.steps, "shown": shown, "last": last}))
"""


def child(code, *args):
    done = subprocess.run([sys.executable, "-c", code, *map(str, args)], capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


OPTIONS = ["--flow", "swirl", "--scheme", "lax-wendroff", "--deposit", "40,75",
           "--slice", "0,75,150,75"]


def output_pictures(steps, every):
    """The notebook picture at each output step, by a fresh simulation stepped to it."""
    import base64

    sim = ad.Simulation.from_options(OPTIONS)
    pictures = {}
    for step in sorted(set(range(0, steps + 1, every)) | {steps}):
        sim.step(step - sim.steps)
        pictures[base64.b64encode(sim._repr_png_()).decode()] = step
    return pictures


def assert_one_display_updated_in_place(shown):
    assert not shown[0]["update"] and shown[0]["id"]
    assert all(s["update"] and s["id"] == shown[0]["id"] for s in shown[1:])
    # At most ten pictures a second: the updates but the last (the state reached, shown once
    # the steps are over) span at least 0.1 s each from the first picture, give or take the
    # time one publication takes (0.05 s: a busy machine delays some more than others).
    moves = shown[:-1]
    span = moves[-1]["at"] - moves[0]["at"]
    assert len(moves) - 1 <= (span + 0.05) / 0.1, (len(moves), span)


def test_one_picture_updated_in_place_with_output_steps_pictures():
    steps, every = 6000, 40
    got = child(SHOW, steps, every)
    assert got["taken"] == got["steps"] == steps
    shown = got["shown"]
    assert len(shown) >= 2
    assert_one_display_updated_in_place(shown)
    pictures = output_pictures(steps, every)
    at = [pictures.get(s["png"]) for s in shown]
    print(f"{len(shown)} pictures, of the steps {at}")
    assert None not in at, "a picture shown is not that of an output step"
    assert at[0] == 0 and at == sorted(at)
    assert shown[-1]["png"] == got["last"] and at[-1] == steps


def test_every_beyond_steps_shows_the_start_and_the_end():
    got = child(SHOW, 30, 1000)
    pictures = output_pictures(30, 1000)
    assert [pictures.get(s["png"]) for s in got["shown"]] == [0, 30]


INTERRUPTED = SHELL + r"""
import base64, threading
sim = ad.Simulation.from_options(OPTIONS)
threading.Timer(1.0, lambda: print("started", flush=True)).start()
try:
    sim.show(10**9, 7)
    outcome = "returned"
except KeyboardInterrupt:
    outcome = "KeyboardInterrupt"
print(json.dumps({"outcome": outcome, "steps": sim.steps, "last_shown": shown[-1]["png"],
                  "state": base64.b64encode(sim._repr_png_()).decode(),
                  "updates": [s["update"] for s in shown]}), flush=True)
"""


def test_ctrl_c_stops_it_as_step_with_the_state_reached_shown():
    status, out, err = interrupted_child(["-c", INTERRUPTED])
    assert status == 0, err
    got = json.loads(out)
    assert got["outcome"] == "KeyboardInterrupt"
    assert got["steps"] > 0
    assert got["last_shown"] == got["state"]
    assert got["updates"][0] is False and all(got["updates"][1:])


def test_refused_without_an_ipython_shell_or_without_ipython():
    code = r"""
import sys
if sys.argv[1] == "hidden":
    sys.modules["IPython"] = sys.modules["IPython.display"] = None
import advection_diffusion as ad
sim = ad.Simulation()
try:
    sim.show(10, 1)
except (ImportError, RuntimeError) as e:
    print(type(e).__name__, e)
print("steps", sim.steps)
"""
    for case, want in [
        ("plain", "RuntimeError show() displays its picture in IPython or a Jupyter notebook, "
                  "and this interpreter is neither; use run() or animate() here"),
        ("hidden", "ImportError show() needs IPython: install Debian's python3-ipython "
                   "(apt install python3-ipython)")]:
        done = subprocess.run([sys.executable, "-c", code, case], capture_output=True,
                              text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        assert done.stdout.splitlines() == [want, "steps 0"]


def test_notebook_picture_is_about_450_pixels_across():
    sim = ad.Simulation.from_options(OPTIONS)
    sim.step(20)
    with Image.open(io.BytesIO(sim._repr_png_())) as image:
        pixels = np.asarray(image.convert("RGB"))
    assert pixels.shape == (453, 453, 3)
    assert np.array_equal(pixels, sim.picture(3))


OVERFLOW = SHELL + r"""
import base64
import numpy as np
columns = np.arange(151)
wave = np.sin(2 * np.pi * columns / 5.8)
sim = ad.Simulation(flow="diag-down", scheme="lax-wendroff")
sim.load_field(3e303 * np.outer(wave, wave))
try:
    sim.show(10000, 1000)
    outcome = "returned"
except ad.StepOverflowError:
    outcome = "StepOverflowError"
print(json.dumps({"outcome": outcome, "steps": sim.steps, "last_shown": shown[-1]["png"],
                  "state": base64.b64encode(sim._repr_png_()).decode(), "count": len(shown)}))
"""


def test_an_overflow_leaves_the_state_reached_shown():
    got = child(OVERFLOW)
    assert got["outcome"] == "StepOverflowError" and 0 < got["steps"] < 1000
    assert got["count"] == 2 and got["last_shown"] == got["state"]
