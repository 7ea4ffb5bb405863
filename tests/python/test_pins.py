"""The slots, the slices' map and the picture's scales: slice() takes and returns the lowest free
slot, also after a slot below an open one was closed; `slices` maps each slot to the ends as
slice() took them; a session's slice that finds every slot taken by the caller's own slices is
not opened; picture(scale) is the batch run's PNG with --scale, for every scale."""

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import batch_run, decode_png

# Each case: calls in turn, ("open", x0, y0, x1, y1) giving the slot it must return, or
# ("close", slot); then the slots open at the end.
SLOT_CASES = {
    "four_in_order": ([("open", 0, 0, 150, 150, 0), ("open", 150, 0, 0, 150, 1),
                       ("open", 3, 4, 3, 4, 2), ("open", 0, 75, 150, 75, 3)], [0, 1, 2, 3]),
    "below_an_open_one": ([("open", 1, 1, 9, 9, 0), ("open", 2, 2, 8, 8, 1), ("close", 0),
                           ("open", 7, 3, 5, 1, 0)], [0, 1]),
    "two_holes_lowest_first": ([("open", 0, 0, 1, 1, 0), ("open", 0, 0, 2, 2, 1),
                                ("open", 0, 0, 3, 3, 2), ("open", 0, 0, 4, 4, 3),
                                ("close", 2), ("close", 0), ("open", 9, 9, 150, 0, 0),
                                ("open", 150, 150, 0, 0, 2)], [0, 1, 2, 3]),
    "above_the_highest_open": ([("open", 5, 5, 6, 6, 0), ("open", 5, 5, 7, 7, 1),
                                ("open", 5, 5, 8, 8, 2), ("close", 1), ("close", 2),
                                ("open", 1, 2, 3, 4, 1), ("open", 4, 3, 2, 1, 2)], [0, 1, 2]),
    "last_slot_freed_when_full": ([("open", 0, 0, 1, 1, 0), ("open", 0, 0, 2, 2, 1),
                                   ("open", 0, 0, 3, 3, 2), ("open", 0, 0, 4, 4, 3),
                                   ("close", 3), ("open", 140, 10, 10, 140, 3)], [0, 1, 2, 3]),
}


@pytest.mark.parametrize("name", sorted(SLOT_CASES))
def test_slice_takes_and_returns_the_lowest_free_slot(name):
    calls, open_at_end = SLOT_CASES[name]
    sim = ad.Simulation()
    want = {}
    for call in calls:
        if call[0] == "open":
            *ends, slot = call[1:]
            assert sim.slice(*ends) == slot, f"{call}: the slot returned"
            want[slot] = tuple(ends)
        else:
            sim.close_slice(call[1])
            del want[call[1]]
        # Each open slot maps to its ends as slice() took them, reversed ones as they came.
        assert sim.slices == want, f"after {call}"
    assert sorted(sim.slices) == open_at_end
    # Each slot's samples run from its first end to its second.
    for slot, (x0, y0, x1, y1) in want.items():
        samples = sim.samples(slot)
        assert (samples["column"][0], samples["row"][0]) == (x0, y0)
        assert (samples["column"][-1], samples["row"][-1]) == (x1, y1)


# The session opens a slice at step 2 and another at step 4. The caller's own four slices take
# every slot first; the first session slice finds none and is not opened. With slot 2 freed
# before step 4, the second takes it.
SESSION = ["--at", "2", "--slice", "10,20,30,40", "--at", "4", "--slice", "140,5,6,70"]
OWN = [(0, 0, 150, 150), (150, 0, 0, 150), (3, 4, 3, 4), (0, 75, 150, 75)]


@pytest.mark.parametrize("way", ["options", "session_file"])
def test_a_session_slice_that_finds_every_slot_taken_is_not_opened(way, tmp_path):
    if way == "options":
        sim = ad.Simulation.from_options(SESSION)
    else:
        path = tmp_path / "slices.session"
        path.write_text("\n".join(" ".join(SESSION[k:k + 2]) for k in range(0, 8, 2)) + "\n")
        sim = ad.Simulation.from_session(str(path))
    assert [sim.slice(*ends) for ends in OWN] == [0, 1, 2, 3]
    own = dict(enumerate(OWN))
    assert sim.step(3) == 3
    assert sim.slices == own
    assert all(len(sim.samples(k)) > 0 for k in own)
    sim.close_slice(2)
    assert sim.step(1) == 1
    own[2] = (140, 5, 6, 70)
    assert sim.slices == own
    assert not sim.session_pending
    # Neither slice waits for a slot: freeing one later opens nothing.
    sim.close_slice(0)
    sim.step(3)
    del own[0]
    assert sim.slices == own


# The run's state at its last step: a blob on the swirl, so the picture has many colours.
PICTURE_OPTIONS = ["--flow", "swirl", "--blob-size", "large", "--deposit", "40,75",
                   "--blob-temperature", "0.7", "--deposit", "110,60"]


@pytest.mark.parametrize("scale", range(1, 9))
def test_picture_is_the_batch_png_at_every_scale(scale, tmp_path):
    run = batch_run(tmp_path / "batch", 6, 6, [*PICTURE_OPTIONS, "--scale", str(scale)])
    png = decode_png(run.folder / run.row(6)["field_png"])
    sim = ad.Simulation.from_options(PICTURE_OPTIONS)
    sim.step(6)
    picture = sim.picture(scale)
    assert picture.shape == (151 * scale, 151 * scale, 3)
    assert picture.dtype == np.uint8
    differ = np.argwhere((picture != png).any(axis=2))
    assert differ.size == 0, (f"scale {scale}: {len(differ)} pixels differ, the first at row, "
                              f"column {tuple(differ[0])}")
    # Each cell is a square of scale x scale pixels of the picture at scale 1.
    assert np.array_equal(picture, sim.picture(1).repeat(scale, axis=0).repeat(scale, axis=1))
