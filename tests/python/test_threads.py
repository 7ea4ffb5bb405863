"""One call at a time: while the main thread is inside a long step(), every other thread's call
on the same simulation raises BusyError, but for `field`, and changes nothing; the steps go on
as if no other thread had called. BusyError is the module's own RuntimeError."""

import copy
import pickle
import signal
import threading
import time

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import write_field_csv

OPTIONS = ["--flow", "swirl", "--blob-size", "large", "--deposit", "40,75", "--slice",
           "0,75,150,75", "--at", "1000000", "--deposit", "75,75"]


def test_busy_error_is_the_modules_runtime_error():
    assert issubclass(ad.BusyError, RuntimeError)
    assert ad.BusyError.__module__ == "advection_diffusion"
    assert "BusyError" in ad.Simulation.__doc__
    assert "BusyError" in ad.Simulation.step.__doc__


# Each call another thread makes while the main thread steps, and whether it is refused. Every
# public name of the class is here (checked below), so that a call added later gets its line.
CALLS = {
    "deposit": (True, lambda s, d: s.deposit(75, 75)),
    "slice": (True, lambda s, d: s.slice(0, 0, 150, 150)),
    "close_slice": (True, lambda s, d: s.close_slice(0)),
    "load_field": (True, lambda s, d: s.load_field(np.zeros((151, 151)))),
    "load_field a file": (True, lambda s, d: s.load_field(d / "zero.csv")),
    "step": (True, lambda s, d: s.step(1)),
    "play": (True, lambda s, d: s.play()),
    "animate": (True, lambda s, d: s.animate(d / "a.mkv", 2, 1)),
    "samples": (True, lambda s, d: s.samples(0)),
    "picture": (True, lambda s, d: s.picture()),
    "_repr_png_": (True, lambda s, d: s._repr_png_()),
    "repr": (True, lambda s, d: repr(s)),
    "pickle": (True, lambda s, d: pickle.dumps(s)),
    "copy.copy": (True, lambda s, d: copy.copy(s)),
    "copy.deepcopy": (True, lambda s, d: copy.deepcopy(s)),
    "__getstate__": (True, lambda s, d: s.__getstate__()),
    "run": (True, lambda s, d: s.run(1, 1)),
    "show": (True, lambda s, d: s.show(1)),
    "dt": (True, lambda s, d: s.dt),
    "field": (False, lambda s, d: s.field.shape),
    "u": (False, lambda s, d: s.u.shape),
    "v": (False, lambda s, d: s.v.shape),
}
SETTINGS = {"flow": "wave", "scheme": "lax-wendroff", "diffusion": 0.001, "blob_size": "small",
            "blob_temperature": 0.5}
for _name in ["time", "steps", "slices", "session_pending", *SETTINGS]:
    CALLS[_name] = (True, lambda s, d, n=_name: getattr(s, n))
for _name, _value in SETTINGS.items():
    CALLS[f"{_name} = {_value!r}"] = (True, lambda s, d, n=_name, v=_value: setattr(s, n, v))
# Class-level calls, about no simulation.
STATIC = {"from_options", "from_session"}


def test_every_public_name_has_its_line():
    public = {n for n in dir(ad.Simulation) if not n.startswith("_")}
    assert public - STATIC <= set(CALLS)


class Stop(Exception):
    pass


def busy(sim):
    try:
        sim.steps
    except ad.BusyError:
        return True
    return False


def test_other_threads_calls_while_one_steps(tmp_path):
    write_field_csv(tmp_path / "zero.csv", np.zeros((151, 151)))
    sim = ad.Simulation.from_options(OPTIONS)
    outcomes = {}

    def other_thread():
        try:
            deadline = time.monotonic() + 10
            while not busy(sim):
                if time.monotonic() > deadline:
                    outcomes["never busy"] = True
                    return
                time.sleep(0.001)
            for what, (_, call) in CALLS.items():
                try:
                    call(sim, tmp_path)
                    outcomes[what] = "returned"
                except ad.BusyError as e:
                    outcomes[what] = str(e)
                except Exception as e:  # noqa: BLE001 -- reported below, by its type
                    outcomes[what] = f"{type(e).__name__}: {e}"
            outcomes["still busy"] = busy(sim)
        finally:
            # Ends the main thread's steps: its handler raises Stop between two of them.
            signal.pthread_kill(threading.main_thread().ident, signal.SIGUSR1)

    def stop(signum, frame):
        raise Stop

    previous = signal.signal(signal.SIGUSR1, stop)
    thread = threading.Thread(target=other_thread)
    try:
        thread.start()
        with pytest.raises(Stop):
            # A hang guard only: Stop comes within some 20 ms of the other thread's last call.
            sim.step(10**6)
    finally:
        thread.join()
        signal.signal(signal.SIGUSR1, previous)

    assert "never busy" not in outcomes
    assert outcomes.pop("still busy") is True
    message = "the simulation is busy in another thread; wait until its call returns"
    want = {what: message if refused else "returned" for what, (refused, _) in CALLS.items()}
    assert outcomes == want
    assert not (tmp_path / "a.mkv").exists()

    # Nothing the refused calls asked for happened: the steps went on as if alone.
    taken = sim.steps
    assert taken > 0
    alone = ad.Simulation.from_options(OPTIONS)
    alone.step(taken)
    assert sim.field.tobytes() == alone.field.tobytes()
    assert (sim.time, sim.flow, sim.diffusion, sim.blob_size, sim.slices) == \
        (alone.time, alone.flow, alone.diffusion, alone.blob_size, alone.slices)
