#!/usr/bin/python3
"""Measures what Python simulations cost resident, and checks their results first.

Makes --count simulations of one scenario (Swirl, a blob, a slice, Lax-Wendroff), notes the
process's resident size (/proc/self/statm) after making them and after stepping each --steps
steps, times those steps, then drops them all and notes what stays resident. Before it reports,
every simulation's field must equal, to the last bit, the field python_bench_reference steps
from the same scenario on a state with the window's grids (--window-storage), so that no layout
of the module's storage can pass for the reference's.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/simulation_memory_bench.py \\
        --reference build/release/bench/python_bench_reference [--count N] [--steps S]

Exit status 1 when a check fails; a missed target (at most 1.5 MiB a simulation, and no more
than a tenth of their memory kept once they are dropped) is printed, and fails the run only
with --fail-on-missed-target.
"""
import argparse
import gc
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import advection_diffusion as ad

SCENARIO = ["--flow", "swirl", "--deposit", "40,75", "--slice", "0,75,150,75",
            "--scheme", "lax-wendroff"]
PAGE = os.sysconf("SC_PAGESIZE")


def resident_mib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE / 2**20


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


def reference_field(path, steps):
    """The field after `steps` steps of SCENARIO on the window's storage, from the C++ side."""
    with tempfile.TemporaryDirectory() as folder:
        field, picture = os.path.join(folder, "field"), os.path.join(folder, "picture")
        done = subprocess.run([path, "--window-storage", *SCENARIO],
                              input=f"steps {steps}\ndump {field} {picture}\n",
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0 or not done.stdout.rstrip().endswith("ok"):
            fail(f"python_bench_reference failed: status {done.returncode}, {done.stderr!r}")
        return np.fromfile(field, dtype=np.float64).reshape(151, 151)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reference", required=True)
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--steps", type=int, default=20, help="at least 2")
    parser.add_argument("--fail-on-missed-target", action="store_true")
    args = parser.parse_args()
    if args.steps < 2:
        parser.error("--steps: at least 2")
    expected = reference_field(args.reference, args.steps).tobytes()

    # What the module and its libraries set up once belongs to the baseline.
    warm = ad.Simulation.from_options(SCENARIO)
    warm.step(1)
    del warm
    gc.collect()
    start = resident_mib()
    sims = [ad.Simulation.from_options(SCENARIO) for _ in range(args.count)]
    made = resident_mib()
    # The first step writes the grids a new state has not written yet (the rates and the staged
    # values), which the system then faults in: timed apart from the steps after it.
    first = time.thread_time()
    for sim in sims:
        sim.step(1)
    first = time.thread_time() - first
    cpu, wall = time.thread_time(), time.perf_counter()
    for sim in sims:
        sim.step(args.steps - 1)
    cpu, wall = time.thread_time() - cpu, time.perf_counter() - wall
    stepped = resident_mib()
    for k, sim in enumerate(sims):
        if sim.field.tobytes() != expected:
            fail(f"simulation {k}'s field after {args.steps} steps differs from the reference's")
    del sims, sim
    gc.collect()
    dropped = resident_mib()

    per_made = (made - start) / args.count * 1024
    per_stepped = (stepped - start) / args.count * 1024
    kept = dropped - start
    step_us = cpu / (args.count * (args.steps - 1)) * 1e6
    first_us = first / args.count * 1e6
    print(f"{args.count} simulations of {' '.join(SCENARIO)}, each stepped {args.steps} steps")
    print(f"  resident at the start                {start:9.1f} MiB")
    print(f"  made                                 {made:9.1f} MiB  ({per_made:.0f} KiB each)")
    print(f"  stepped                              {stepped:9.1f} MiB  ({per_stepped:.0f} KiB each)")
    print(f"  dropped                              {dropped:9.1f} MiB  ({kept:+.1f} MiB kept)")
    print(f"  the first step of each: CPU {first:.3f} s, {first_us:.1f} us a step")
    print(f"  the {args.steps - 1} steps after it: CPU {cpu:.3f} s (wall {wall:.3f} s), "
          f"{step_us:.1f} us a step")
    print(f"  every field equals the reference's (window storage) bit for bit")

    ok = True

    def line(label, value, text, met):
        nonlocal ok
        print(f"  {label:<46} {value:8.1f}  {text} {'ok' if met else 'MISSED'}")
        ok &= met

    print("\nTargets:")
    line("KiB resident a stepped simulation", per_stepped, "(target <= 1536)",
         per_stepped <= 1536)
    grown = stepped - start
    line("MiB kept once dropped, of the MiB they took", kept,
         f"of {grown:.0f} (target <= {0.1 * grown:.0f})", kept <= 0.1 * grown)
    sys.exit(0 if ok or not args.fail_on_missed_target else 1)


if __name__ == "__main__":
    main()
