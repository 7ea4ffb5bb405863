"""Pickling: a round trip gives the same state, a run continued after it matches one never
pickled (a pending session with --at actions and a session's --field file among them), and a
damaged or cut saved state raises ValueError, never crashes."""

import os
import pickle
import random

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import random_field, state_of, write_field_csv

SESSION = """\
--flow swirl
--blob-size large
--blob-temperature 0.7
--deposit 40,75
--slice 0,75,150,75
--at 4
--scheme lax-wendroff
--diffusion 0.0002
--drawn-slice -5,-5,200,90
--at 9
--field later.csv
--close-slice 0
--at 13
--blob-size small
--deposit 100,30
--slice 10,10,140,140
--at 16
"""


def session_sim(folder):
    write_field_csv(folder / "later.csv", random_field(3))
    (folder / "s.session").write_text(SESSION)
    return ad.Simulation.from_session(str(folder / "s.session"))


# Each case: a simulation in some state, made from the test's folder.
STATES = {
    "fresh": lambda d: ad.Simulation(),
    "settings": lambda d: ad.Simulation(flow="wave", scheme="lax-wendroff", diffusion=0.0037,
                                        blob_size="medium", blob_temperature=0.123456789),
    "stepped_with_slices": lambda d: stepped(ad.Simulation.from_options(
        ["--flow", "implode", "--blob-size", "large", "--deposit", "75,20", "--slice",
         "0,0,150,150", "--slice", "75,0,75,150", "--close-slice", "0",
         "--drawn-slice", "-100000,5,100000,5"]), 7),
    "loaded_field": lambda d: loaded(ad.Simulation(flow="explode", diffusion=0.01)),
    "session_pending": lambda d: stepped(session_sim(d), 2),
    "session_mid_way": lambda d: stepped(session_sim(d), 9),
    "session_done": lambda d: stepped(session_sim(d), 20),
}


def stepped(sim, steps):
    sim.step(steps)
    return sim


def loaded(sim):
    sim.load_field(random_field(5, -3, 3))
    return sim


@pytest.mark.parametrize("name", sorted(STATES))
def test_round_trip_keeps_the_state_and_the_run(name, tmp_path):
    original = STATES[name](tmp_path)
    never = STATES[name](tmp_path)
    copy = pickle.loads(pickle.dumps(original))
    assert state_of(copy) == state_of(original)
    assert repr(copy) == repr(original)
    # The session's field file is in the saved state: the copy needs the file no longer.
    (tmp_path / "later.csv").unlink(missing_ok=True)
    for sim in (copy, never):
        sim.step(6)
        sim.deposit(75, 75)
        sim.step(5)
    assert state_of(copy) == state_of(never)
    assert pickle.dumps(copy) == pickle.dumps(never)


def test_round_trip_of_every_protocol(tmp_path):
    sim = STATES["session_pending"](tmp_path)
    for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
        assert state_of(pickle.loads(pickle.dumps(sim, protocol))) == state_of(sim)


def restored(payload):
    """What unpickling a Simulation does with its saved state."""
    sim = ad.Simulation.__new__(ad.Simulation)
    sim.__setstate__(payload)
    return sim


class Damaged:
    """Pickles as a Simulation whose saved state is `payload`."""

    def __init__(self, payload):
        self.payload = payload

    def __reduce__(self):
        return (restored, (self.payload,))


def restore(payload):
    return pickle.loads(pickle.dumps(Damaged(payload)))


def test_damaged_payload_helper_restores_a_whole_one(tmp_path):
    sim = STATES["session_pending"](tmp_path)
    assert state_of(restore(sim.__getstate__())) == state_of(sim)


# Every STRIDE-th place of the damage tests' ranges: 1 here, more under the sanitizers, where
# each simulation made costs some 20 times as much.
STRIDE = int(os.environ.get("ADS_DAMAGE_STRIDE", "1"))


def cut_lengths(size, rng):
    """Every length through the header and the last bytes, and a sample of the rest."""
    lengths = set(range(0, min(size, 400), STRIDE))
    lengths |= set(range(max(0, size - 400), size, STRIDE))
    lengths |= {rng.randrange(size) for _ in range(200 // STRIDE)}
    return sorted(lengths)


@pytest.mark.parametrize("name", ["settings", "stepped_with_slices", "session_pending"])
def test_cut_payload_is_refused(name, tmp_path):
    payload = STATES[name](tmp_path).__getstate__()
    rng = random.Random(1)
    for length in cut_lengths(len(payload), rng):
        with pytest.raises(ValueError, match="not a saved simulation of this version, or a "
                                             "damaged one"):
            restore(payload[:length])
    with pytest.raises(ValueError):
        restore(payload + b"\0")


def flip_places(size, rng):
    places = list(range(0, min(size, 200), STRIDE))
    places += list(range(max(0, size - 600), size, STRIDE))
    return places + [rng.randrange(size) for _ in range(200 // STRIDE)]


@pytest.mark.parametrize("name", ["settings", "stepped_with_slices", "session_mid_way"])
def test_flipped_bytes_are_refused_or_read_whole(name, tmp_path):
    payload = STATES[name](tmp_path).__getstate__()
    rng = random.Random(2)
    refused = 0
    for place in flip_places(len(payload), rng):
        damaged = bytearray(payload)
        damaged[place] ^= 1 << rng.randrange(8)
        try:
            sim = restore(bytes(damaged))
        except ValueError:
            refused += 1
            continue
        # Accepted, it is a whole simulation whose saved state is what it read, and it steps.
        assert sim.__getstate__() == bytes(damaged) or state_of(restore(sim.__getstate__())) \
            == state_of(sim)
        assert np.isfinite(sim.field).all()
        for slot in sim.slices:
            sim.samples(slot)
        try:
            sim.step(2)
        except ad.StepOverflowError:
            pass
    assert refused > 0


def test_empty_field_is_refused():
    # The field's count of values follows the fixed header and the count of slices (none here);
    # a count of 0 leaves nothing to copy, which must not be copied from nowhere either (the
    # asan pass's UBSan sees that).
    payload = ad.Simulation().__getstate__()
    at = len(b"advection-diffusion simulation\n") + 4 + 4 + 4 + 8 + 4 + 4 + 8 + 4 + 8 + 1 + 4
    assert int.from_bytes(payload[at:at + 4], "little") == 151 * 151
    empty = payload[:at] + bytes(4) + payload[at + 4 + 151 * 151 * 8:]
    with pytest.raises(ValueError, match="not a saved simulation of this version"):
        restore(empty)


@pytest.mark.parametrize("payload", [b"", b"advection-diffusion simulation\n", b"\xff" * 64,
                                     "text", 17, None], ids=repr)
def test_foreign_payload_is_refused(payload):
    with pytest.raises((ValueError, TypeError)):
        restore(payload)
