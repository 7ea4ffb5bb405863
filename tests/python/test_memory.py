"""A thousand stepped simulations fit in well under 2 GB resident, and so do the states that 200
kept `field` views hold alive; once they are dropped, the memory goes back to the system. Each
case runs in a child interpreter that measures its own resident size (/proc/self/statm) as it
goes, and stops making simulations as soon as they pass the budget, so that a fault costs no
more memory than the budget."""

import json
import os
import subprocess
import sys

import pytest

# Resident MiB that one stepped simulation may cost at most: 1,000 of them in 1.5 GB.
BUDGET_MIB = 1.5

CHILD = r"""
import gc, json, os, sys
import advection_diffusion as ad

count, keep, budget = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
page = os.sysconf("SC_PAGESIZE")

def resident_mib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * page / 2**20

# What the module and its libraries set up once belongs to the baseline, not to a simulation.
warm = ad.Simulation()
warm.step(1)
del warm
gc.collect()
start = resident_mib()
held, made = [], 0
while made < count and resident_mib() - start <= budget * count:
    sim = ad.Simulation(flow="swirl")
    sim.step(1)  # every grid of the state written once
    held.append(sim if keep == "simulations" else sim.field)
    made += 1
peak = resident_mib()
del held, sim
gc.collect()
print(json.dumps({"made": made, "start": start, "peak": peak, "after": resident_mib()}))
"""


def child_env():
    env = dict(os.environ)
    # Under ASan the freed blocks wait in its quarantine (256 MB by default) before they are
    # reused or returned; a small one keeps the measure of what the module gives back.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":quarantine_size_mb=8"
    return env


@pytest.mark.parametrize("count, keep", [(1000, "simulations"), (200, "views")])
def test_simulations_fit_and_their_memory_goes_back(count, keep):
    done = subprocess.run([sys.executable, "-c", CHILD, str(count), keep, str(BUDGET_MIB)],
                          capture_output=True, text=True, timeout=300, env=child_env())
    assert done.returncode == 0, done.stderr
    m = json.loads(done.stdout)
    grown = m["peak"] - m["start"]
    assert m["made"] == count and grown <= BUDGET_MIB * count, (
        f"{m['made']} simulations ({keep} kept) took {grown:.0f} MiB resident, "
        f"{grown / m['made'] * 1024:.0f} KiB each; the budget is {BUDGET_MIB * 1024:.0f} KiB")
    # A stepped state's temperature and velocity grids alone are 0.52 MiB: a smaller growth means
    # that the measure missed them, and would prove nothing.
    assert grown >= 0.4 * count, f"{count} simulations grew only {grown:.0f} MiB"
    kept = m["after"] - m["start"]
    if "ASAN_OPTIONS" in os.environ:
        # ASan's allocator keeps the small blocks it freed (a simulation's pictures, vectors and
        # Python objects) for its own reuse: what it gives back is its own; the grids, mapped
        # and unmapped by the module, are checked in the Release pass.
        return
    assert kept <= 0.1 * grown + 16, (
        f"after {count} simulations ({keep} kept) were dropped, {kept:.0f} of the "
        f"{grown:.0f} MiB they took stayed resident")
