"""The rest of the state: the velocity as read-only live views u and v, (151, 151) [row,
column], equal to each flow's formula to the bit, and dt, the next step's length, equal to the
time a step adds to the bit, through diffusion and flow changes a session makes mid-run."""

import math

import numpy as np
import pytest

import advection_diffusion as ad

N = 150
ROWS, COLUMNS = np.mgrid[0:N + 1, 0:N + 1]
CENTRE = N // 2


def wave_v():
    # Per cell with the C library's sin, as the model computes it.
    return np.array([[math.sin(j * 5.0 * 3.14 / N) * 1.0 for j in range(N + 1)]
                     for _ in range(N + 1)])


# u (along the columns, rightward) and v (along the rows, downward) of each flow, written with
# the model's own order of operations so that the values agree to the bit: README.md's Swirl
# (2y - 1, 1 - 2x), with y = i/150 and x = j/150, and so on.
FLOWS = {
    "left-to-right": (lambda: np.ones((N + 1, N + 1)), lambda: np.zeros((N + 1, N + 1))),
    "diag-down": (lambda: np.ones((N + 1, N + 1)), lambda: np.ones((N + 1, N + 1))),
    "explode": (lambda: (COLUMNS - CENTRE) * 2.0 / N, lambda: (ROWS - CENTRE) * 2.0 / N),
    "implode": (lambda: (COLUMNS - CENTRE) * -2.0 / N, lambda: (ROWS - CENTRE) * -2.0 / N),
    "swirl": (lambda: (ROWS - CENTRE) * 2.0 / N, lambda: (COLUMNS - CENTRE) * -2.0 / N),
    "still": (lambda: np.zeros((N + 1, N + 1)), lambda: np.zeros((N + 1, N + 1))),
    "wave": (lambda: np.ones((N + 1, N + 1)), wave_v),
}


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


@pytest.mark.parametrize("flow", sorted(FLOWS))
def test_velocity_is_the_flows_formula_to_the_bit(flow):
    sim = ad.Simulation(flow=flow)
    u, v = FLOWS[flow]
    for name, got, want in (("u", sim.u, u()), ("v", sim.v, v())):
        assert got.shape == (N + 1, N + 1) and got.dtype == np.float64
        differ = np.argwhere(bits(got) != bits(want))
        assert differ.size == 0, f"{flow}: {name} differs first at [row, column] {differ[0]}"


def test_known_cells():
    sim = ad.Simulation(flow="swirl")
    # Swirl at the top-left corner: u = 2y - 1 = -1, v = 1 - 2x = 1; at row 150, column 0:
    # u = 1. Its centre is still.
    assert (sim.u[0, 0], sim.v[0, 0]) == (-1.0, 1.0)
    assert (sim.u[150, 0], sim.v[150, 0]) == (1.0, 1.0)
    assert (sim.u[0, 150], sim.v[0, 150]) == (-1.0, -1.0)
    assert (sim.u[75, 75], sim.v[75, 75]) == (0.0, 0.0)


def test_views_are_read_only_and_live():
    sim = ad.Simulation(flow="swirl")
    u, v = sim.u, sim.v
    for view in (u, v):
        assert view.base is sim and not view.flags.writeable and not view.flags.owndata
        with pytest.raises(ValueError):
            view[1, 1] = 5.0
    sim.flow = "explode"
    assert bits(u).tolist() == bits(FLOWS["explode"][0]()).tolist()
    assert bits(v).tolist() == bits(FLOWS["explode"][1]()).tolist()


@pytest.mark.parametrize("flow", ["left-to-right", "diag-down", "swirl", "still", "wave"])
@pytest.mark.parametrize("diffusion", [0.0, 0.0001, 0.0037, 0.01])
def test_dt_is_the_time_a_step_adds(flow, diffusion):
    sim = ad.Simulation(flow=flow, diffusion=diffusion, blob_size="large")
    sim.deposit(40, 75)
    for _ in range(3):
        before, dt = sim.time, sim.dt
        sim.step(1)
        assert sim.time.hex() == (before + dt).hex()
    # The first step from time 0 is dt itself.
    fresh = ad.Simulation(flow=flow, diffusion=diffusion)
    dt = fresh.dt
    fresh.step(1)
    assert fresh.time.hex() == dt.hex()


def test_dt_follows_a_sessions_changes():
    # The diffusion and then the flow change after steps 2 and 4.
    sim = ad.Simulation.from_options(["--at", "2", "--diffusion", "0.005", "--at", "4",
                                      "--flow", "diag-down"])
    lengths = []
    for _ in range(6):
        before, dt = sim.time, sim.dt
        sim.step(1)
        assert sim.time.hex() == (before + dt).hex()
        lengths.append(dt)
    assert lengths[0] == lengths[1] > lengths[2] == lengths[3] > lengths[4] == lengths[5]
