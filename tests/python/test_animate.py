"""animate(): its frames are a batch run's animation frame for frame; an existing file is
replaced only with force=True; a file another run or animate() writes is refused before the
first step; a value the command line refuses is a ValueError, not a WriteError; an ffmpeg that
fails (a stand-in on PATH) gives a WriteError with its status and last line, and no file; and
an interrupt while the encoder stalls stops the steps at once, the file finished with the
frames so far."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import advection_diffusion as ad
from conftest import batch_run

OPTIONS = ["--flow", "swirl", "--blob-size", "large", "--deposit", "40,75", "--deposit", "110,40"]

# A hang guard only, far above any machine's delay: a broken stop never comes.
GUARD = 30.0


def need_ffmpeg():
    if not shutil.which("ffmpeg"):
        pytest.fail("ffmpeg is missing; scripts/setup.sh installs it (package ffmpeg)")


def frames_of(path, side):
    """Every frame of a video as rgb24, decoded by Debian's ffmpeg."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, np.uint8).reshape(-1, side, side, 3)


def listing(folder):
    return sorted(p.name for p in pathlib.Path(folder).iterdir())


def fake_ffmpeg(folder, body):
    """A stand-in ffmpeg, the shell script `body`, in a folder of its own to put first on PATH."""
    folder.mkdir()
    script = folder / "ffmpeg"
    script.write_text("#!/bin/sh\n" + body + "\n")
    script.chmod(0o755)
    return folder


def on_path(monkeypatch, folder):
    monkeypatch.setenv("PATH", f"{folder}{os.pathsep}{os.environ['PATH']}")


# A stand-in ffmpeg that reads FAKE_PAUSE_AFTER frames, says so in the file "paused" of
# FAKE_FOLDER, stops reading until the file "resume" is there, then reads the rest and writes
# the number of frames it read as its whole output file. Only the first one started pauses;
# it gives up (status 1) when no "resume" comes within the hang guard.
STALLING = r"""#!/usr/bin/python3
import os, sys, time
args = sys.argv[1:]
width, height = map(int, args[args.index("-video_size") + 1].split("x"))
size = width * height * 4
output = args[-1][len("file:"):]
folder = os.environ["FAKE_FOLDER"]
def frame():
    got = 0
    while got < size:
        chunk = os.read(0, size - got)
        if not chunk:
            return False
        got += len(chunk)
    return True
frames = 0
if not os.path.exists(os.path.join(folder, "paused")):
    while frames < int(os.environ["FAKE_PAUSE_AFTER"]) and frame():
        frames += 1
    with open(os.path.join(folder, "paused.part"), "w") as note:
        note.write(str(frames))
    os.rename(os.path.join(folder, "paused.part"), os.path.join(folder, "paused"))
    end = time.monotonic() + GUARD
    while not os.path.exists(os.path.join(folder, "resume")):
        if time.monotonic() > end:
            sys.exit("fake: no resume came")
        time.sleep(0.005)
while frame():
    frames += 1
with open(output, "w") as out:
    out.write(str(frames))
"""


def stalling_ffmpeg(folder, pause_after):
    """The stalling stand-in on a PATH of its own, and the environment that gives it."""
    bin_folder = folder / "bin"
    bin_folder.mkdir()
    (bin_folder / "ffmpeg").write_text(STALLING.replace("GUARD", repr(2 * GUARD)))
    (bin_folder / "ffmpeg").chmod(0o755)
    return {"PATH": f"{bin_folder}{os.pathsep}{os.environ['PATH']}", "FAKE_FOLDER": str(folder),
            "FAKE_PAUSE_AFTER": str(pause_after)}


def wait_for(ready, what):
    end = time.monotonic() + GUARD
    while not ready():
        assert time.monotonic() < end, f"{what} did not come"
        time.sleep(0.005)


def test_frames_are_the_batch_runs_animation(tmp_path):
    need_ffmpeg()
    run = batch_run(tmp_path / "batch", 30, 6, [*OPTIONS, "--animation",
                                                str(tmp_path / "batch.mkv"), "--scale", "2"])
    assert run.status == 0
    sim = ad.Simulation.from_options(OPTIONS)
    target = tmp_path / "module.mkv"
    # Any os.PathLike; the call returns it as given.
    assert sim.animate(target, 30, 6, scale=2) is target
    assert sim.steps == 30
    made, want = frames_of(target, 302), frames_of(tmp_path / "batch.mkv", 302)
    assert len(made) == len(want) == 6
    assert np.array_equal(made, want)
    # The last frame is the present state, magnified.
    assert np.array_equal(made[-1], sim.picture(2))


def test_an_existing_file_is_replaced_only_with_force(tmp_path):
    need_ffmpeg()
    target = tmp_path / "movie.gif"
    target.write_text("an earlier animation")
    sim = ad.Simulation.from_options(OPTIONS)
    with pytest.raises(ad.WriteError) as raised:
        sim.animate(str(target), 5, 5)
    assert "exists and would be replaced" in str(raised.value)
    assert target.read_text() == "an earlier animation"
    assert listing(tmp_path) == ["movie.gif"]
    assert sim.steps == 0
    assert sim.animate(str(target), 5, 5, force=True) == str(target)
    assert target.read_bytes()[:6] == b"GIF89a"
    assert listing(tmp_path) == ["movie.gif"]


def test_a_file_held_by_another_run_is_refused_before_the_first_step(tmp_path):
    need_ffmpeg()
    target = tmp_path / "same.mkv"
    # flock(1) holds the lock a run holds on it: the hidden lock file beside it.
    holder = subprocess.Popen(["flock", str(tmp_path / ".same.mkv.lock"), "sh", "-c",
                               "echo held; read line"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline() == "held\n"
        sim = ad.Simulation.from_options(OPTIONS)
        for force in (False, True):
            with pytest.raises(ad.WriteError) as raised:
                sim.animate(target, 10, 5, force=force)
            assert "another run is writing to it" in str(raised.value)
            assert sim.steps == 0
            assert listing(tmp_path) == [".same.mkv.lock"]
    finally:
        holder.stdin.close()
        holder.wait(timeout=GUARD)
    assert sim.animate(target, 10, 5) is target
    assert listing(tmp_path) == ["same.mkv"]


def test_a_file_another_animate_writes_is_refused_before_the_first_step(tmp_path, monkeypatch):
    for name, value in stalling_ffmpeg(tmp_path, 2).items():
        monkeypatch.setenv(name, value)
    target = tmp_path / "out" / "same.mkv"
    target.parent.mkdir()
    first = ad.Simulation.from_options(OPTIONS)
    done = []
    writer = threading.Thread(target=lambda: done.append(first.animate(target, 40, 1, scale=1)))
    writer.start()
    try:
        wait_for(lambda: (tmp_path / "paused").exists(), "the first animation's encoder")
        second = ad.Simulation.from_options(OPTIONS)
        with pytest.raises(ad.WriteError) as raised:
            second.animate(target, 10, 5, force=True)
        assert "another run is writing to it" in str(raised.value)
        assert second.steps == 0
    finally:
        (tmp_path / "resume").touch()
        writer.join(GUARD)
    assert done == [target]
    assert target.read_text() == "41"
    # Once the first is done, the file is free again.
    assert second.animate(target, 10, 5, force=True) is target
    assert second.steps == 10


# Each case: the path's name, the steps, every, fps and scale; then the distinctive part of the
# refusal. `fps` and `scale` of 0 are their defaults.
REFUSED = {
    "fps_above": ("a.mkv", 10, 5, 121, 0, "out of range"),
    "fps_negative": ("a.mkv", 10, 5, -1, 0, "out of range"),
    "scale_above": ("a.mkv", 10, 5, 0, 9, "out of range"),
    "scale_negative": ("a.mkv", 10, 5, 0, -2, "out of range"),
    "every_zero": ("a.mkv", 10, 0, 0, 0, "out of range"),
    "every_negative": ("a.mkv", 10, -5, 0, 0, "out of range"),
    "steps_zero": ("a.mkv", 0, 5, 0, 0, "out of range"),
    "steps_negative": ("a.mkv", -1, 5, 0, 0, "out of range"),
    "unknown_format": ("a.avi", 10, 5, 0, 0, "not a known format"),
    "no_extension": ("movie", 10, 5, 0, 0, "not a known format"),
    "only_an_extension": (".mp4", 10, 5, 0, 0, "not a known format"),
}


# The refusal comes before the file is looked at: also where the file exists (without force),
# or its folder does not, each of which alone is a WriteError.
@pytest.mark.parametrize("where", ["fresh", "existing", "no_folder"])
@pytest.mark.parametrize("name", sorted(REFUSED))
def test_a_refused_value_is_a_value_error(name, where, tmp_path):
    path, steps, every, fps, scale, refusal = REFUSED[name]
    folder = tmp_path / "nowhere" if where == "no_folder" else tmp_path
    if where == "existing":
        (tmp_path / path).write_text("an earlier animation")
    before = listing(tmp_path)
    sim = ad.Simulation.from_options(OPTIONS)
    with pytest.raises(ValueError) as raised:
        sim.animate(str(folder / path), steps, every, fps=fps, scale=scale)
    assert not isinstance(raised.value, OSError)
    assert refusal in str(raised.value)
    assert sim.steps == 0
    assert listing(tmp_path) == before


# The same target faults with good values are WriteErrors.
@pytest.mark.parametrize("where", ["existing", "no_folder", "a_folder"])
def test_a_target_that_cannot_be_written_is_a_write_error(where, tmp_path):
    target = tmp_path / ("nowhere/a.mkv" if where == "no_folder" else "a.mkv")
    if where == "existing":
        target.write_text("an earlier animation")
    elif where == "a_folder":
        target.mkdir()
    before = listing(tmp_path)
    sim = ad.Simulation.from_options(OPTIONS)
    with pytest.raises(ad.WriteError):
        sim.animate(target, 10, 5)
    assert sim.steps == 0
    assert listing(tmp_path) == before


# Stand-in ffmpegs that fail, each in its own way, and what the WriteError must say.
FAILING = {
    "exits_at_once": ("echo \"fake: Unknown encoder 'libx264'\" >&2; exit 1",
                      ["exited with status 1", "fake: Unknown encoder 'libx264'"]),
    "exits_at_the_end": ("cat >/dev/null; echo 'fake: first line' >&2; "
                         "echo 'fake: Error writing trailer' >&2; exit 3",
                         ["exited with status 3", ": fake: Error writing trailer"]),
    "killed": ("cat >/dev/null & kill -9 $$", ["was killed by signal 9"]),
    "stops_reading": ("exit 0", ["ffmpeg stopped reading the frames"]),
    # Status 0, but its file gone: the rename into place fails.
    "loses_its_file": ("cat >/dev/null; for a; do last=$a; done; rm -f \"${last#file:}\"",
                       ["No such file or directory"]),
}


@pytest.mark.parametrize("name", sorted(FAILING))
def test_a_failing_ffmpeg_is_a_write_error_and_leaves_no_file(name, tmp_path, monkeypatch):
    body, says = FAILING[name]
    on_path(monkeypatch, fake_ffmpeg(tmp_path / "bin", body))
    out = tmp_path / "out"
    out.mkdir()
    sim = ad.Simulation.from_options(OPTIONS)
    returned = []
    with pytest.raises(ad.WriteError) as raised:
        # 21 frames of 1.4 MB: more than the pipe holds, so a stand-in that stops reading is
        # seen to.
        returned.append(sim.animate(out / "movie.mp4", 200, 10))
    assert returned == []
    for part in says:
        assert part in str(raised.value), f"{name}: {raised.value}"
    assert "first line" not in str(raised.value)
    assert listing(out) == []


# The child: a SIGINT handler that notes the state of the stalled encoder and lets it go on, then
# raises KeyboardInterrupt; animate() with a frame every step; then what came of it.
CHILD = r"""
import json, os, signal, sys
import advection_diffusion as ad
folder, options = sys.argv[1], json.loads(sys.argv[2])
noticed = []
def handler(number, frame):
    noticed.append(os.path.exists(os.path.join(folder, "resume")))
    open(os.path.join(folder, "resume"), "w").close()
    raise KeyboardInterrupt
signal.signal(signal.SIGINT, handler)
sim = ad.Simulation.from_options(options)
target = os.path.join(folder, "movie.mkv")
try:
    sim.animate(target, 10**6, 1, scale=1)
    outcome = "returned"
except KeyboardInterrupt:
    outcome = "KeyboardInterrupt"
print(json.dumps({"outcome": outcome, "noticed": noticed, "steps": sim.steps,
                  "frames": int(open(target).read()), "field": sim.field.tobytes().hex()}))
"""

PAUSE_AFTER = 5
# The frames the steps can make while the encoder stalls: the writer's queue (8), the pipe
# (at most 1 MB: 12 frames of 151 x 151 x 4 bytes) and the one waiting to be queued.
WORK_BOUND = PAUSE_AFTER + 8 + 12 + 1


def blocked(pid):
    """Whether the process's main thread is asleep (not stepping)."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "S"


def test_an_interrupt_while_the_encoder_stalls_stops_the_steps_at_once(tmp_path):
    env = {**os.environ, **stalling_ffmpeg(tmp_path, PAUSE_AFTER)}
    script = tmp_path / "child.py"
    script.write_text(CHILD)
    child = subprocess.Popen([sys.executable, str(script), str(tmp_path), json.dumps(OPTIONS)],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        wait_for(lambda: (tmp_path / "paused").exists(), "the encoder's pause")
        # Once the queue and the pipe are full, the steps wait for the stalled encoder: the
        # child's main thread sleeps, poll after poll.
        asleep = 0
        end = time.monotonic() + GUARD
        while asleep < 20:
            assert time.monotonic() < end, "the steps never waited for the encoder"
            asleep = asleep + 1 if blocked(child.pid) else 0
            time.sleep(0.01)
        os.kill(child.pid, signal.SIGINT)
        # The handler lets the encoder go on; should the interrupt never be noticed, the
        # encoder is let go here, and the child's report says so.
        end = time.monotonic() + GUARD
        while child.poll() is None and not (tmp_path / "resume").exists():
            if time.monotonic() > end:
                (tmp_path / "resume").write_text("let go by the test")
            time.sleep(0.01)
        out, err = child.communicate(timeout=GUARD)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err
    report = json.loads(out)
    assert report["noticed"] == [False], "the interrupt was not noticed while the encoder stalled"
    assert report["outcome"] == "KeyboardInterrupt"
    # No step after the interrupt: the steps are those the queue and the pipe took.
    assert PAUSE_AFTER <= report["steps"] <= WORK_BOUND, report["steps"]
    # The file holds every frame made: the first, one a step, the last the state reached.
    assert report["frames"] == report["steps"] + 1
    fresh = ad.Simulation.from_options(OPTIONS)
    fresh.step(report["steps"])
    assert fresh.field.tobytes().hex() == report["field"]
