#!/usr/bin/python3
"""Times the Python module against the C++ it binds, and checks its results first.

In each round, for one scenario (Swirl, a blob, a slice, Lax-Wendroff): python_bench_reference
steps it N times with the bare kernel loop and composes its picture (timed in C++), and here
the module does the same: sim.step(N), then N calls of sim.step(1) from the same start, and
sim.picture(); then sim.step(N, progress=True) beside sim.step(N), the bar's cost. Before it
reports, the module's fields after N steps (both ways) and its picture
must be the C++ ones to the last bit, the field after the steps with a bar must be the one
without, and the bar must end at N of N. sim.field must be a view: its base the Simulation, its
data where the state is as the steps go, and no allocation of its size (tracemalloc, which must
see the copy np.array makes). Each side times its own thread's CPU time, which time spent
waiting for a core on a shared machine leaves out (the wall times are printed beside them); the
two sides take turns, and each ratio is the median of the rounds' own ratios.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py \\
        --reference build/release/bench/python_bench_reference [--steps N] [--rounds R]

Exit status 1 when a check fails; a missed target is printed, and fails the run only with
--fail-on-missed-target, since short runs on a busy machine are noisy.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import tracemalloc

import numpy as np

import advection_diffusion as ad

SCENARIO = ["--flow", "swirl", "--deposit", "40,75", "--slice", "0,75,150,75",
            "--scheme", "lax-wendroff"]


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


class Reference:
    """python_bench_reference, started once and asked one line at a time."""

    def __init__(self, path):
        self.process = subprocess.Popen([path, *SCENARIO], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def ask(self, request):
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer:
            fail(f"python_bench_reference gave no answer to {request!r}")
        return [float(v) if v != "ok" else v for v in answer]

    def close(self):
        self.process.stdin.close()
        if self.process.wait() != 0:
            fail(f"python_bench_reference ended with status {self.process.returncode}")


def timed(call):
    # The call's CPU time on this thread (the steps run on it, the GIL released) and its wall time.
    cpu, wall = time.thread_time(), time.perf_counter()
    call()
    return time.thread_time() - cpu, time.perf_counter() - wall


def picture_us(sim, pictures):
    # The median batch of ten, in CPU time per picture, as the C++ side measures its own.
    batches = []
    for _ in range(max(1, pictures // 10)):
        cpu = time.thread_time()
        for _ in range(10):
            sim.picture()
        batches.append((time.thread_time() - cpu) / 10 * 1e6)
    return statistics.median(batches)


def progress_round(steps, number):
    """sim.step(steps) without and with progress=True, in turns, the bar's text kept: the CPU
    times of each, the fields after each, and the bar's last text."""
    import io

    import tqdm.auto

    # tqdm's first bar in a process costs some 20 ms of its own setting up: not the steps'.
    tqdm.auto.tqdm(total=1, file=io.StringIO()).close()

    plain = ad.Simulation.from_options(SCENARIO)
    barred = ad.Simulation.from_options(SCENARIO)
    bar = io.StringIO()
    times = {}
    for side in (["plain", "bar"] if number % 2 == 0 else ["bar", "plain"]):
        if side == "plain":
            times[side] = timed(lambda: plain.step(steps))[0]
        else:
            # tqdm writes to sys.stderr as it is when the bar starts.
            stderr, sys.stderr = sys.stderr, bar
            try:
                times[side] = timed(lambda: barred.step(steps, progress=True))[0]
            finally:
                sys.stderr = stderr
    if plain.field.tobytes() != barred.field.tobytes():
        fail("the field after sim.step(N, progress=True) differs from the one after sim.step(N)")
    last = bar.getvalue().rsplit("\r", 1)[-1]
    if f"{steps}/{steps}" not in last:
        fail(f"the progress bar did not end at {steps} of {steps}: {last!r}")
    return times["plain"] / times["bar"]


def check_field_view(steps):
    sim = ad.Simulation.from_options(SCENARIO)
    field = sim.field
    if field.base is not sim:
        fail("sim.field's base is not the Simulation")
    if field.flags.writeable or field.flags.owndata:
        fail("sim.field is writeable or owns its data")
    address = field.__array_interface__["data"][0]
    sim.step(steps)
    again = sim.field
    if again.__array_interface__["data"][0] != address:
        fail("sim.field's data moved as the steps went")
    if not np.array_equal(field, again):
        fail("a view taken before the steps does not show the field after them")
    # The property must allocate far less than the field: a copy would show as its size.
    tracemalloc.start()
    tracemalloc.reset_peak()
    base, _ = tracemalloc.get_traced_memory()
    views = [sim.field for _ in range(10)]
    _, peak_views = tracemalloc.get_traced_memory()
    tracemalloc.reset_peak()
    copy = np.array(sim.field)
    _, peak_copy = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    del views, copy
    if peak_copy - base < field.nbytes:
        fail("tracemalloc did not see np.array's copy, so it cannot vouch for the view")
    if peak_views - base >= field.nbytes:
        fail(f"ten reads of sim.field allocated {peak_views - base} bytes, a field's size or more")
    return peak_views - base, peak_copy - base, field.nbytes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reference", required=True)
    parser.add_argument("--steps", type=int, default=100000)
    parser.add_argument("--calls", type=int, default=None, help="calls of step(1); default N")
    parser.add_argument("--pictures", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--fail-on-missed-target", action="store_true")
    args = parser.parse_args()
    calls = args.calls or args.steps

    views, copied, size = check_field_view(100)
    cpp = Reference(args.reference)
    rounds = []
    with tempfile.TemporaryDirectory() as folder:
        for number in range(args.rounds):
            # Each measurement next to its counterpart, the C++ side first in even rounds.
            sim = ad.Simulation.from_options(SCENARIO)
            single = ad.Simulation.from_options(SCENARIO)
            order = [0, 1] if number % 2 == 0 else [1, 0]
            for side in order:
                if side == 0:
                    cpp_cpu, cpp_wall = cpp.ask(f"steps {args.steps}")
                else:
                    py_cpu, py_wall = timed(lambda: sim.step(args.steps))
            calls_cpu, calls_wall = timed(lambda: [single.step(1) for _ in range(calls)])
            # The pictures in ten short turns each way, the median of their ratios: a picture
            # takes tens of microseconds, so turns this short fall in the same moment.
            turns = []
            for turn in range(10):
                for side in ([0, 1] if turn % 2 == 0 else [1, 0]):
                    if side == 0:
                        (cpp_pic,) = cpp.ask(f"pictures {args.pictures // 10}")
                    else:
                        py_pic = picture_us(sim, args.pictures // 10)
                turns.append((cpp_pic, py_pic))
            cpp_pic = statistics.median(c for c, _ in turns)
            py_pic = statistics.median(p for _, p in turns)
            if number == 0:
                field, picture = os.path.join(folder, "field"), os.path.join(folder, "picture")
                cpp.ask(f"dump {field} {picture}")
                cpp_field = np.fromfile(field, dtype=np.float64).reshape(151, 151)
                if sim.field.tobytes() != cpp_field.tobytes():
                    fail(f"the field after sim.step({args.steps}) differs from the C++ kernel's")
                if calls == args.steps and single.field.tobytes() != cpp_field.tobytes():
                    fail(f"the field after {calls} calls of sim.step(1) differs from the kernel's")
                if sim.picture().tobytes() != np.fromfile(picture, dtype=np.uint8).tobytes():
                    fail("sim.picture() differs from the C++ picture")
            rounds.append({"rate": cpp_cpu / py_cpu,
                           "call_us": (calls_cpu / calls - py_cpu / args.steps) * 1e6,
                           "picture": statistics.median(p / c for c, p in turns)})
            print(f"round {number + 1}, CPU (wall) s: C++ kernel {cpp_cpu:.3f} ({cpp_wall:.3f}), "
                  f"sim.step({args.steps}) {py_cpu:.3f} ({py_wall:.3f}), {calls} x sim.step(1) "
                  f"{calls_cpu:.3f} ({calls_wall:.3f}); picture CPU us (medians of ten turns): C++ "
                  f"{cpp_pic:.2f}, sim.picture() {py_pic:.2f}")
    cpp.close()
    # The bar's cost, rounds of their own: a ratio of rates, with the bar over without.
    progress = [progress_round(args.steps, number) for number in range(args.rounds)]
    print("progress=True, steps/s with the bar over without, each round: " +
          ", ".join(f"{r:.4f}" for r in progress))

    median = {key: statistics.median(r[key] for r in rounds) for key in rounds[0]}
    print(f"\nsim.field: ten reads allocated {views} bytes; np.array(sim.field) {copied} "
          f"(the field is {size}); base is the Simulation, data fixed as it steps")
    print("\nRatios from this run (each the median of the rounds' own ratios):")
    ok = True

    def line(label, value, text, met):
        nonlocal ok
        print(f"  {label:<58} {value:6.2f}  {text} {'ok' if met else 'MISSED'}")
        ok &= met

    line(f"sim.step({args.steps}) rate / C++ kernel rate", median["rate"], "(target >= 0.97)",
         median["rate"] >= 0.97)
    print(f"  {'cost of a sim.step(1) call on top of its step (us)':<58} {median['call_us']:6.2f}")
    line(f"sim.step({args.steps}, progress=True) rate / sim.step({args.steps}) rate",
         statistics.median(progress), "(target >= 0.97)", statistics.median(progress) >= 0.97)
    line("sim.picture() / C++ FieldPictureOf + RGB888", median["picture"], "(target <= 1.10)",
         median["picture"] <= 1.1)
    sys.exit(0 if ok or not args.fail_on_missed_target else 1)


if __name__ == "__main__":
    main()
