#!/usr/bin/python3
"""Times how soon a SIGINT stops the steps of Simulation.animate(), and how long finishing the
file takes after that, for each format and scale; checks each file first.

Each run animates Swirl with two blobs, a frame every --every steps, in this process; a timer
thread sends the process SIGINT after --after seconds (each in turn). The times are measured
from the signal's arrival (the interpreter's wakeup descriptor, written by its C handler at
once): "stop" until a SIGINT handler of Python's runs, which is when the steps stop (no step is
taken after it), and "finish" from then until animate() raises KeyboardInterrupt, the file
whole. Before it reports, every file must decode with a frame for every output step of the
steps taken, and the last frame of a lossless .mkv must be the state reached.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/animate_interrupt.py \\
        [--formats mkv,mp4,webm,gif] [--scales 1,4,8] [--after 0.3,2] [--rounds 3]

Exit status 1 when a check fails; a stop later than 0.1 s is printed as a missed target, and
fails the run only with --fail-on-missed-target, since a busy machine is noisy.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

import advection_diffusion as ad

OPTIONS = ["--flow", "swirl", "--blob-size", "large", "--deposit", "40,75", "--deposit",
           "110,40"]
TARGET = 0.1  # seconds from the signal to the steps' stop


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


def decoded(path, side):
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, np.uint8).reshape(-1, side, side, 3)


def frame_count(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


class Clock:
    """The signal's arrival and the Python handler's run, on the monotonic clock."""

    def __init__(self):
        self.arrived = None
        self.handled = None
        read, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write)
        self.read = read
        signal.signal(signal.SIGINT, self.handler)

    def handler(self, number, frame):
        self.handled = time.monotonic()
        raise KeyboardInterrupt

    def arm(self, after):
        self.arrived = self.handled = None

        def wait():
            os.read(self.read, 1)
            self.arrived = time.monotonic()

        threading.Thread(target=wait, daemon=True).start()
        threading.Timer(after, lambda: os.kill(os.getpid(), signal.SIGINT)).start()


def one_run(clock, folder, extension, scale, every, after):
    sim = ad.Simulation.from_options(OPTIONS)
    path = os.path.join(folder, f"movie.{extension}")
    clock.arm(after)
    try:
        sim.animate(path, 10**8, every, scale=scale, force=True)
        fail(f"{extension} scale {scale}: animate() ended without the interrupt")
    except KeyboardInterrupt:
        ended = time.monotonic()
    if clock.arrived is None or clock.handled is None:
        fail(f"{extension} scale {scale}: the signal's times were not taken")
    steps = sim.steps
    want = steps // every + 1 + (1 if steps % every else 0)
    got = frame_count(path)
    if got != want:
        fail(f"{extension} scale {scale}: {got} frames after {steps} steps, every {every}: "
             f"expected {want}")
    if extension == "mkv":
        last = decoded(path, 151 * scale)[-1]
        if not np.array_equal(last, sim.picture(scale)):
            fail(f"mkv scale {scale}: the last frame is not the state reached")
    return clock.handled - clock.arrived, ended - clock.handled, steps


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--formats", default="mkv,mp4,webm,gif")
    parser.add_argument("--scales", default="1,4,8")
    parser.add_argument("--after", default="0.3,2")
    parser.add_argument("--every", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--fail-on-missed-target", action="store_true")
    args = parser.parse_args()
    clock = Clock()
    missed = []
    print(f"{'format':6} {'scale':>5} {'after s':>7} | {'stop ms (median, max)':>22} | "
          f"{'finish s (median, max)':>23} | steps")
    with tempfile.TemporaryDirectory() as folder:
        for extension in args.formats.split(","):
            for scale in map(int, args.scales.split(",")):
                for after in map(float, args.after.split(",")):
                    runs = [one_run(clock, folder, extension, scale, args.every, after)
                            for _ in range(args.rounds)]
                    stops = [r[0] for r in runs]
                    finishes = [r[1] for r in runs]
                    print(f"{extension:6} {scale:5} {after:7.1f} | "
                          f"{statistics.median(stops) * 1e3:10.1f} {max(stops) * 1e3:11.1f} | "
                          f"{statistics.median(finishes):11.3f} {max(finishes):11.3f} | "
                          f"{', '.join(str(r[2]) for r in runs)}", flush=True)
                    if max(stops) > TARGET:
                        missed.append(f"{extension} scale {scale} after {after} s: a stop took "
                                      f"{max(stops) * 1e3:.1f} ms")
    for line in missed:
        print(f"missed target ({TARGET * 1e3:.0f} ms): {line}")
    if missed and args.fail_on_missed_target:
        sys.exit(1)


if __name__ == "__main__":
    main()
