"""Pickling: a round trip gives the same state in every protocol and through copy, a run
continued after it matches one never pickled (a pending session with --at actions and a
session's --field file among them), and a damaged or cut saved state raises ValueError, never
crashes: the saved state ends with the CRC-32 of all before it, and what it holds is checked
even under a right checksum."""

import copy
import os
import pickle
import pickletools
import random
import struct
import zlib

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


COPIES = {f"protocol {p}": lambda sim, p=p: pickle.loads(pickle.dumps(sim, p))
          for p in range(pickle.HIGHEST_PROTOCOL + 1)}
COPIES["copy.copy"] = copy.copy
COPIES["copy.deepcopy"] = copy.deepcopy


@pytest.mark.parametrize("how", sorted(COPIES))
def test_round_trip_of_every_protocol_and_copy(how, tmp_path):
    sim = STATES["session_pending"](tmp_path)
    never = STATES["session_pending"](tmp_path)
    copied = COPIES[how](sim)
    assert copied is not sim and state_of(copied) == state_of(sim)
    for each in (copied, never):
        each.step(12)
    assert state_of(copied) == state_of(never)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_a_pickle_names_the_class_alone(protocol):
    """A pickle holds the saved state and names advection_diffusion.Simulation, to be made by
    copyreg.__newobj__ (from protocol 2 on, pickle's own NEWOBJ)."""
    names = []
    strings = []
    for op, arg, _ in pickletools.genops(pickle.dumps(ad.Simulation(), protocol)):
        if op.name == "GLOBAL":
            names.append(tuple(arg.split(" ")))
        elif op.name == "STACK_GLOBAL":
            names.append(tuple(strings[-2:]))
        elif isinstance(arg, str):
            strings.append(arg)
    # Protocols 0 and 1 write bytes through _codecs.encode.
    assert [n for n in names if n[0] != "_codecs"] == \
        [("copy_reg", "__newobj__"), ("advection_diffusion", "Simulation")][protocol >= 2:]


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


def sealed(body):
    """Saved bytes from `body`, with the checksum that makes them pass it: the CRC-32 of zlib,
    gzip and PNG, little-endian."""
    return body + zlib.crc32(body).to_bytes(4, "little")


def test_the_checksum_is_the_crc32_of_all_before_it(tmp_path):
    for name in ["fresh", "stepped_with_slices", "session_mid_way"]:
        payload = STATES[name](tmp_path).__getstate__()
        assert payload == sealed(payload[:-4]), name


MAGIC = b"advection-diffusion simulation\n"
# The layout's version follows the magic text and its length; the field's count of values
# follows the fixed header and the count of slices (none in a fresh simulation).
VERSION_AT = 4 + len(MAGIC)
FIELD_AT = VERSION_AT + 4 + 4 + 8 + 4 + 4 + 8 + 4 + 8 + 1 + 4


def test_the_layout_version_is_2():
    body = ad.Simulation().__getstate__()[:-4]
    assert body[:VERSION_AT] == struct.pack("<I", len(MAGIC)) + MAGIC
    assert struct.unpack_from("<I", body, VERSION_AT) == (2,)
    assert struct.unpack_from("<I", body, FIELD_AT) == (151 * 151,)
    # Resealed unchanged, it restores.
    assert state_of(restore(sealed(body))) == state_of(ad.Simulation())


@pytest.mark.parametrize("version", [0, 1, 3, 2**32 - 1])
def test_another_layout_version_is_refused_under_a_right_checksum(version):
    body = bytearray(ad.Simulation().__getstate__()[:-4])
    struct.pack_into("<I", body, VERSION_AT, version)
    with pytest.raises(ValueError, match="not a saved simulation of this version"):
        restore(sealed(bytes(body)))


# A value that is not finite, in the field itself (its cell [40, 75]) or in the field file of a
# session action still to play (its last value, the last before the checksum).
@pytest.mark.parametrize("value", [float("nan"), float("inf"), -float("inf")], ids=repr)
@pytest.mark.parametrize("where", ["field", "session field"])
def test_a_field_not_finite_is_refused_under_a_right_checksum(where, value, tmp_path):
    if where == "field":
        body = bytearray(ad.Simulation().__getstate__()[:-4])
        at = FIELD_AT + 4 + 8 * (40 * 151 + 75)
    else:
        body = bytearray(STATES["session_pending"](tmp_path).__getstate__()[:-4])
        at = len(body) - 8
    struct.pack_into("<d", body, at, 0.25)
    restore(sealed(bytes(body)))
    struct.pack_into("<d", body, at, value)
    with pytest.raises(ValueError, match="not a saved simulation of this version"):
        restore(sealed(bytes(body)))


def test_empty_field_is_refused():
    # A count of 0 leaves nothing to copy, which must not be copied from nowhere either (the
    # asan pass's UBSan sees that); resealed, so that the count itself is what is refused.
    body = ad.Simulation().__getstate__()[:-4]
    empty = body[:FIELD_AT] + bytes(4) + body[FIELD_AT + 4 + 151 * 151 * 8:]
    with pytest.raises(ValueError, match="not a saved simulation of this version"):
        restore(sealed(empty))


def fresh_restore(payload):
    """Restore without pickle's copies: the saved state's own reading."""
    sim = ad.Simulation.__new__(ad.Simulation)
    sim.__setstate__(payload)
    return sim


def every_part():
    """Every part of the layout but a session's field file (whose values are read as the field's
    are): settings, slices, a field, and a session's actions still to play."""
    sim = ad.Simulation.from_options(
        ["--flow", "swirl", "--scheme", "lax-wendroff", "--diffusion", "0.0003", "--blob-size",
         "small", "--deposit", "40,75", "--slice", "0,75,150,75", "--slice", "75,0,75,150",
         "--at", "3", "--drawn-slice", "-5,-5,200,90", "--at", "8", "--close-slice", "0",
         "--blob-temperature", "0.3"])
    sim.step(2)
    return sim


def test_every_flipped_byte_is_refused():
    """One bit flipped in each byte in turn (every STRIDE-th under the sanitizers): the checksum
    finds each."""
    payload = every_part().__getstate__()
    damaged = bytearray(payload)
    accepted = []
    for place in range(0, len(payload), STRIDE):
        bit = 1 << (place % 8)
        damaged[place] ^= bit
        try:
            fresh_restore(bytes(damaged))
            accepted.append(place)
        except ValueError as e:
            assert str(e) == "not a saved simulation of this version, or a damaged one"
        damaged[place] ^= bit
    assert accepted == []
    assert state_of(fresh_restore(bytes(damaged))) == state_of(fresh_restore(payload))


def test_every_cut_is_refused():
    payload = every_part().__getstate__()
    accepted = []
    for length in range(0, len(payload), STRIDE):
        try:
            fresh_restore(payload[:length])
            accepted.append(length)
        except ValueError:
            pass
    assert accepted == []


@pytest.mark.parametrize("payload", [b"", b"advection-diffusion simulation\n", b"\xff" * 64,
                                     "text", 17, None], ids=repr)
def test_foreign_payload_is_refused(payload):
    with pytest.raises((ValueError, TypeError)):
        restore(payload)
