"""The sweep example (docs/examples/sweep.py) gives the same results bit for bit whichever way it
runs: a plain loop, a pool of processes, and the workers of a dask.distributed cluster, reached
through a cluster object, and from the script's command line by its scheduler's address or as a
cluster the script starts itself."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "docs" / "examples"
sys.path.insert(0, str(EXAMPLES))
import sweep  # noqa: E402


def exact(results):
    return [(r["point"], r["peak"].hex(), r["spread"].hex(), r["time"].hex()) for r in results]


@pytest.fixture(scope="module")
def serial():
    return sweep.run_serial(sweep.points())


def test_the_grid_and_its_measures(serial):
    grid = sweep.points()
    assert len(grid) == len(set(grid)) == 24
    assert [r["point"] for r in serial] == grid
    by_point = {r["point"]: r for r in serial}
    # Upwind makes no new highs; Lax-Wendroff overshoots the blob's temperature of 1 under
    # Diagonal; diffusion lowers the peak and widens the blob.
    assert all(r["peak"] <= 1.0 for r in serial if r["point"][1] == "upwind")
    assert by_point[(0.0, "lax-wendroff", "diag-down")]["peak"] > 1.0
    for scheme in sweep.SCHEMES:
        for flow in sweep.FLOWS:
            calm, spread = by_point[(0.0, scheme, flow)], by_point[(0.002, scheme, flow)]
            assert spread["spread"] > calm["spread"]
            if scheme == "upwind":
                assert spread["peak"] < calm["peak"]


def test_process_pool_matches_the_loop(serial):
    assert exact(sweep.run_processes(sweep.points(), workers=2)) == exact(serial)


@pytest.fixture(scope="module")
def workers_path():
    # The workers are fresh interpreters: they find the module and the example as this one does.
    path = os.pathsep.join([str(EXAMPLES), os.environ.get("PYTHONPATH", "")])
    old = os.environ.get("PYTHONPATH")
    os.environ["PYTHONPATH"] = path
    yield
    if old is None:
        del os.environ["PYTHONPATH"]
    else:
        os.environ["PYTHONPATH"] = old


@pytest.fixture(scope="module")
def cluster(workers_path):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  dashboard_address=None) as local:
        yield local


def test_dask_cluster_matches_the_loop(serial, cluster):
    assert exact(sweep.run_dask(sweep.points(), cluster)) == exact(serial)


def test_a_local_cluster_of_its_own_has_the_workers_asked(serial, workers_path, monkeypatch):
    pytest.importorskip("distributed")
    seen = []

    def run_dask(grid, cluster):
        seen.append((type(cluster).__name__, len(cluster.workers),
                     {w["nthreads"] for w in cluster.scheduler_info["workers"].values()}))
        return real(grid, cluster)

    real = sweep.run_dask
    monkeypatch.setattr(sweep, "run_dask", run_dask)
    grid = sweep.points()[:6]
    assert exact(sweep.run_local_cluster(grid, 3)) == exact(serial[:6])
    assert seen == [("LocalCluster", 3, {1})]


def script(*args):
    return subprocess.run([sys.executable, str(EXAMPLES / "sweep.py"), *args],
                          capture_output=True, text=True, timeout=120)


def table(*args):
    done = script(*args)
    assert done.returncode == 0, done.stderr
    if "--local" in args:
        # The script says which cluster it started.
        assert re.search(rf"^sweep: on LocalCluster\(.*workers={args[-1]}, threads={args[-1]},",
                         done.stderr, re.MULTILINE), done.stderr
    return done.stdout


@pytest.fixture(scope="module")
def serial_table():
    return table("--serial")


# The script on a cluster given by its scheduler's address, and on one it starts itself.
@pytest.mark.parametrize("way", ["--scheduler", "--local"])
def test_script_on_a_cluster_prints_the_loops_table(serial_table, cluster, way):
    args = ["--scheduler", cluster.scheduler_address] if way == "--scheduler" else ["--local", "2"]
    by_cluster = table(*args)
    assert by_cluster == serial_table
    assert len(by_cluster.splitlines()) == 25


@pytest.mark.parametrize("workers", ["0", "-1", "two"])
def test_script_refuses_a_local_cluster_of_no_workers(workers):
    done = script("--local", workers)
    assert done.returncode == 2, done
    assert "--local" in done.stderr and done.stdout == ""
