"""SIGINT during a long step() or play() in a child Python ends it with KeyboardInterrupt soon
after the signal, the simulation whole at the last step taken: a fresh simulation stepped as
many steps has the same field and time, and the interrupted one steps on."""

import hashlib
import json
import os
import signal
import subprocess
import sys

import pytest

import advection_diffusion as ad

OPTIONS = ["--flow", "swirl", "--scheme", "lax-wendroff", "--diffusion", "0.001",
           "--blob-size", "large", "--deposit", "40,75", "--slice", "0,75,150,75",
           "--at", "50", "--deposit", "75,40"]

# The child: starts the call, says so once it is surely under way (from a thread, as the call
# holds the main thread), notes when the signal arrives (the interpreter's wakeup descriptor is
# written by the signal's C handler at once) and when the KeyboardInterrupt came, then prints
# its state.
CHILD = r"""
import hashlib, json, os, sys, threading, time
import advection_diffusion as ad
import signal

options, call = json.loads(sys.argv[1]), sys.argv[2]
sim = ad.Simulation.from_options(options)
if call == "play":
    # A session whose end lies far off.
    sim = ad.Simulation.from_options(options + ["--at", str(10**9)])
read, write = os.pipe()
os.set_blocking(write, False)
signal.set_wakeup_fd(write)
arrived = []
threading.Thread(target=lambda: (os.read(read, 1), arrived.append(time.monotonic())),
                 daemon=True).start()
threading.Timer(0.5, lambda: print("started", flush=True)).start()
try:
    sim.step(10**9) if call == "step" else sim.play()
    outcome = "returned"
except KeyboardInterrupt:
    outcome = "KeyboardInterrupt"
ended = time.monotonic()
while not arrived and time.monotonic() < ended + 5:
    time.sleep(0.01)
state = {"outcome": outcome, "steps": sim.steps, "time": sim.time.hex(),
         "field": hashlib.sha256(sim.field.tobytes()).hexdigest(),
         "latency": ended - arrived[0] if arrived else None}
taken = sim.step(2)
state["stepped_on"] = [taken, sim.steps]
print(json.dumps(state), flush=True)
"""

# Generous, so that a loaded machine does not fail it: the module stops within about 0.1 s.
BOUND = 5.0


@pytest.mark.parametrize("call", ["step", "play"])
def test_interrupt_stops_the_steps_at_a_whole_state(call, tmp_path):
    script = tmp_path / "child.py"
    script.write_text(CHILD)
    child = subprocess.Popen([sys.executable, str(script), json.dumps(OPTIONS), call],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n", child.stderr.read()
        os.kill(child.pid, signal.SIGINT)
        # A hang guard only: the bound itself is on the child's own measure.
        out, err = child.communicate(timeout=BOUND + 25)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err
    state = json.loads(out)
    print(f"{call}: KeyboardInterrupt {state['latency']:.4f} s after the signal, "
          f"at step {state['steps']}")
    assert state["outcome"] == "KeyboardInterrupt"
    assert state["latency"] is not None and state["latency"] < BOUND
    assert state["steps"] > 0
    assert state["stepped_on"] == [2, state["steps"] + 2]

    fresh = ad.Simulation.from_options(OPTIONS)
    assert fresh.step(state["steps"]) == state["steps"]
    assert fresh.time.hex() == state["time"]
    assert hashlib.sha256(fresh.field.tobytes()).hexdigest() == state["field"]
