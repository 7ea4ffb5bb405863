"""What once crashed the interpreter, each run in a child interpreter whose exit status and output
are checked: Python ending while a daemon thread is inside step(), play() or animate(); Ctrl+C
while the main thread waits in join() on such a thread; threads taking the GIL back from their
steps just as Python ends; pickling in protocols 0 and 1; and every use of a simulation made by
Simulation.__new__ alone, which raises TypeError."""

import json
import os
import pickle
import shutil
import signal
import subprocess
import sys

import pytest

import advection_diffusion as ad

# Python's end, made to last: an object that the interpreter drops only once it is finalizing
# waits there, with the GIL released, so that a stepping thread that would take the GIL then
# surely tries.
SLOW_END = r"""
import time

class SlowEnd:
    def __del__(self):
        time.sleep(0.2)

slow_end = SlowEnd()
"""

# Starts `call` on a daemon thread and returns once the thread is surely inside it: the
# simulation refuses other threads' calls (BusyError) only while one is under way.
START = SLOW_END + r"""
import os, sys, threading, time
import advection_diffusion as ad

call, folder = sys.argv[1], sys.argv[2]
sim = ad.Simulation.from_options(["--flow", "swirl", "--blob-size", "large", "--deposit",
                                  "40,75", "--at", str(10**8), "--deposit", "75,75"])
target = {"step": lambda: sim.step(10**8), "play": sim.play,
          "animate": lambda: sim.animate(os.path.join(folder, "a.mkv"), 10**8, 10**7)}[call]
threading.Thread(target=target, daemon=True).start()
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    try:
        sim.steps
    except ad.BusyError:
        break
    time.sleep(0.001)
else:
    sys.exit("the thread never started stepping")
"""

EXIT = START + r"""
time.sleep(0.2)
print("ending", flush=True)
"""

JOIN = START + r"""
print("joining", flush=True)
for thread in threading.enumerate():
    if thread is not threading.current_thread():
        thread.join()
"""

CALLS = ["step", "play", "animate"]


def child(script, *args, **kwargs):
    return subprocess.Popen([sys.executable, "-c", script, *map(str, args)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def needs(call):
    if call == "animate" and shutil.which("ffmpeg") is None:
        pytest.skip("animate() needs ffmpeg")


@pytest.mark.parametrize("call", CALLS)
def test_python_ends_while_a_daemon_thread_steps(call, tmp_path):
    needs(call)
    out, err = child(EXIT, call, tmp_path).communicate(timeout=120)
    assert (out, err) == ("ending\n", "")


def interrupt_until_it_ends(process):
    """Ctrl+C, pressed again if the child goes on: Python 3.13 loses a SIGINT that comes while
    its main thread is entering Thread.join() (it waits on, the signal already handled), which
    a loaded machine makes likely; a user would press Ctrl+C again. Once taken, the child ends
    in well under the seconds between two presses."""
    for _ in range(10):
        os.kill(process.pid, signal.SIGINT)
        try:
            process.wait(timeout=8)
            return
        except subprocess.TimeoutExpired:
            continue


def ended(process):
    """The child's status, output and standard error, killed if it hangs."""
    try:
        out, err = process.communicate(timeout=120)
    finally:
        process.kill()
    return process.returncode, out, err


@pytest.mark.parametrize("call", CALLS)
def test_ctrl_c_while_joining_a_stepping_thread_raises_keyboard_interrupt(call, tmp_path):
    needs(call)
    process = child(JOIN, call, tmp_path)
    assert process.stdout.readline() == "joining\n"
    interrupt_until_it_ends(process)
    status, out, err = ended(process)
    # An uncaught KeyboardInterrupt ends Python by SIGINT, after its traceback.
    assert status == -signal.SIGINT, err
    assert err.splitlines()[-1] == "KeyboardInterrupt", err
    assert "terminate" not in err and "Fatal" not in err, err


# Threads whose short steps keep releasing and taking back the GIL as the interpreter ends, so
# that some take it back while it finalizes.
CHURN = SLOW_END + r"""
import threading, time
import advection_diffusion as ad

def churn():
    sim = ad.Simulation(flow="swirl")
    while True:
        sim.step(1)
        sim.deposit(75, 75)

for _ in range(4):
    threading.Thread(target=churn, daemon=True).start()
time.sleep(0.05)
print("ending", flush=True)
"""


def test_python_ends_while_threads_take_the_gil_back():
    for _ in range(5):
        status, out, err = ended(child(CHURN))
        assert (status, out, err) == (0, "ending\n", "")


PICKLE = r"""
import copy, json, pickle, sys
import advection_diffusion as ad

sim = ad.Simulation.from_options(["--flow", "swirl", "--deposit", "40,75", "--slice",
                                  "0,75,150,75", "--at", "9", "--deposit", "75,40"])
sim.step(5)
field = sim.field.tobytes()
out = {}
for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
    copied = pickle.loads(pickle.dumps(sim, protocol))
    out[protocol] = copied.field.tobytes() == field and copied.steps == 5
print(json.dumps(out))
"""


def test_pickle_of_every_protocol_in_a_child():
    status, out, err = ended(child(PICKLE))
    assert status == 0, err
    assert json.loads(out) == {str(p): True for p in range(pickle.HIGHEST_PROTOCOL + 1)}


# Every use of a simulation made by __new__ alone: each public name of the class read, each
# property set, and what Python itself does with an object. Prints, for each use, the exception
# it raised (or "no exception"); then that __init__ still makes it a whole simulation.
NEVER_INITIALISED = r"""
import copy, json, pickle
import advection_diffusion as ad

def outcome(use):
    try:
        use()
    except Exception as e:
        return [type(e).__name__, str(e)]
    return ["no exception", ""]

cls = ad.Simulation
uses = {}
for name in dir(cls):
    if not name.startswith("__"):
        uses["read " + name] = lambda name=name: getattr(cls.__new__(cls), name)
    if isinstance(getattr(cls, name), property):
        value = {"flow": "swirl", "scheme": "upwind", "blob_size": "large"}.get(name, 0.5)
        uses["set " + name] = lambda name=name, v=value: setattr(cls.__new__(cls), name, v)
uses["repr"] = lambda: repr(cls.__new__(cls))
uses["str"] = lambda: str(cls.__new__(cls))
uses["format"] = lambda: f"{cls.__new__(cls)}"
uses["=="] = lambda: cls.__new__(cls) == cls.__new__(cls)
uses["!= a whole one"] = lambda: cls() != cls.__new__(cls)
uses["<"] = lambda: cls.__new__(cls) < cls()
for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
    uses[f"pickle protocol {protocol}"] = lambda p=protocol: pickle.dumps(cls.__new__(cls), p)
uses["copy.copy"] = lambda: copy.copy(cls.__new__(cls))
uses["copy.deepcopy"] = lambda: copy.deepcopy(cls.__new__(cls))
for dunder in ["__getstate__", "__reduce__", "__reduce_ex__", "__repr__"]:
    args = [2] if dunder == "__reduce_ex__" else []
    uses["call " + dunder] = lambda d=dunder, a=args: getattr(cls.__new__(cls), d)(*a)
uses["setattr other"] = lambda: setattr(cls.__new__(cls), "other", 1)

results = {what: outcome(use) for what, use in uses.items()}
made = cls.__new__(cls)
made.__init__(flow="swirl")
results["after __init__"] = [made.flow, str(made.steps), repr(made)]
restored = cls.__new__(cls)
restored.__setstate__(made.__getstate__())
results["after __setstate__"] = [restored.flow, repr(restored)]
print(json.dumps(results))
"""

MESSAGE = ("this Simulation was never initialised (made by Simulation.__new__ alone); make one "
           "with Simulation(...), Simulation.from_options(...) or Simulation.from_session(...)")


def test_every_use_of_a_simulation_never_initialised_raises_type_error():
    status, out, err = ended(child(NEVER_INITIALISED))
    assert status == 0, err
    results = json.loads(out)
    fresh = "<Simulation flow=swirl scheme=upwind diffusion=0 steps=0 time=0>"
    assert results.pop("after __init__") == ["swirl", "0", fresh]
    assert results.pop("after __setstate__") == ["swirl", fresh]
    # Every public name is there, so that a method added later is covered too.
    public = [n for n in dir(ad.Simulation) if not n.startswith("_")]
    assert {"read " + n for n in public} <= set(results)
    assert {"read step", "read field", "read _repr_png_", "set flow"} <= set(results)
    wrong = {what: got for what, got in results.items() if got != ["TypeError", MESSAGE]}
    assert wrong == {}
