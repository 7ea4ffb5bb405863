#!/usr/bin/python3
"""A parameter sweep of the advection_diffusion module: for every (diffusion, scheme, flow) of a
grid, a large warm blob is stepped and measured, by one function run three ways: a plain loop,
a pool of processes on this machine, or the workers of a dask.distributed cluster: one it starts
here, or a running one reached by its scheduler's address.

    python3 docs/examples/sweep.py                          # a pool of processes here
    python3 docs/examples/sweep.py --serial                 # one process, one point after another
    python3 docs/examples/sweep.py --local 4                # a dask cluster of 4 workers, here
    python3 docs/examples/sweep.py --scheduler tcp://host:8786   # a running dask scheduler

Each worker needs the module (the Debian package, or PYTHONPATH naming the build's python
folder); the results are the same bit for bit whichever way they are computed.
"""

import argparse
import concurrent.futures
import itertools
import sys

import numpy as np

import advection_diffusion as ad

DIFFUSIONS = (0.0, 0.0004, 0.002)
SCHEMES = ("upwind", "lax-wendroff")
FLOWS = ("left-to-right", "diag-down", "swirl", "wave")
STEPS = 200


def points(diffusions=DIFFUSIONS, schemes=SCHEMES, flows=FLOWS):
    """The grid: every (diffusion, scheme, flow)."""
    return list(itertools.product(diffusions, schemes, flows))


def measure(point, steps=STEPS):
    """The peak temperature and the spread (the square root of the temperature-weighted
    variance of the cells' distance from the warm fluid's centre, in cells) after `steps` steps
    from a large blob at column 40, row 75, for one (diffusion, scheme, flow)."""
    diffusion, scheme, flow = point
    sim = ad.Simulation(flow=flow, scheme=scheme, diffusion=diffusion, blob_size="large")
    sim.deposit(40, 75)
    sim.step(steps)
    field = sim.field
    rows, columns = np.indices(field.shape)
    weight = field.sum()
    row = (rows * field).sum() / weight
    column = (columns * field).sum() / weight
    variance = (((rows - row) ** 2 + (columns - column) ** 2) * field).sum() / weight
    return {"point": point, "peak": float(field.max()), "spread": float(np.sqrt(variance)),
            "time": sim.time}


def run_serial(grid):
    return [measure(p) for p in grid]


def run_processes(grid, workers=None):
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(measure, grid))


def run_dask(grid, scheduler):
    """On the workers of a dask.distributed scheduler: an address, or a cluster object."""
    from dask.distributed import Client

    with Client(scheduler) as client:
        return client.gather(client.map(measure, grid, pure=False))


def run_local_cluster(grid, workers):
    """On a dask.distributed LocalCluster of its own, ended with the sweep: `workers` processes
    of one thread each, which import the module as this process does (the package, or the same
    PYTHONPATH)."""
    from dask.distributed import LocalCluster

    with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                      dashboard_address=None) as cluster:
        print(f"sweep: on {cluster!r}", file=sys.stderr)
        return run_dask(grid, cluster)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    way = parser.add_mutually_exclusive_group()
    way.add_argument("--scheduler", help="a dask.distributed scheduler's address, e.g. "
                                         "tcp://host:8786")
    way.add_argument("--local", type=int, metavar="N",
                     help="a dask.distributed cluster of N worker processes, started here")
    way.add_argument("--serial", action="store_true", help="one point after another, here")
    parser.add_argument("--workers", type=int, help="the pool's processes (default: one a core)")
    args = parser.parse_args(argv)
    if args.local is not None and args.local < 1:
        parser.error("--local needs at least 1 worker")
    grid = points()
    if args.scheduler:
        results = run_dask(grid, args.scheduler)
    elif args.local is not None:
        results = run_local_cluster(grid, args.local)
    elif args.serial:
        results = run_serial(grid)
    else:
        results = run_processes(grid, args.workers)
    print(f"{'diffusion':>9}  {'scheme':<12}  {'flow':<13}  {'peak':>10}  {'spread':>8}")
    for r in results:
        diffusion, scheme, flow = r["point"]
        print(f"{diffusion:9.4f}  {scheme:<12}  {flow:<13}  {r['peak']:10.6f}  "
              f"{r['spread']:8.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
