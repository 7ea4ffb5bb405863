#!/usr/bin/python3
"""Runs a notebook of docs/notebooks/ as the test suite does, or checks how it is stored.

    run_notebook.py --stored NOTEBOOK
        fails unless every code cell is stored without outputs and without an execution count,
        so that the file in the source tree holds what was written, not what a run printed;
    run_notebook.py --execute NOTEBOOK MODULE_DIR
        executes every cell in a fresh python3 kernel (Debian's ipykernel) with MODULE_DIR, the
        build's folder of the module advection_diffusion, first on the kernel's PYTHONPATH, in
        a temporary folder that is removed afterwards; fails on the first cell that raises, with
        the cell's source and its error. The stored file is not changed.
"""
import os
import re
import sys
import tempfile

import nbformat
from nbclient import NotebookClient
from nbclient.exceptions import CellExecutionError

CELL_TIMEOUT = 300  # seconds; the longest cell takes a few


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


def check_stored(path):
    notebook = nbformat.read(path, as_version=4)
    nbformat.validate(notebook)
    stored = [
        f"cell {number} ({cell.source.splitlines()[0] if cell.source else 'empty'!r})"
        for number, cell in enumerate(notebook.cells, start=1)
        if cell.cell_type == "code" and (cell.outputs or cell.execution_count is not None)
    ]
    if stored:
        fail(f"{path} is stored with outputs or execution counts in " + ", ".join(stored) +
             "; clear them before committing")
    print(f"ok: {path}: {len(notebook.cells)} cells, no outputs stored")


def execute(path, module_dir):
    notebook = nbformat.read(path, as_version=4)
    with tempfile.TemporaryDirectory(prefix="notebook-") as folder:
        # The kernel inherits this environment: the module first on its path, and every folder
        # Jupyter, IPython and matplotlib would write to inside the temporary one.
        os.environ["PYTHONPATH"] = os.pathsep.join(
            [os.path.abspath(module_dir)] + [p for p in [os.environ.get("PYTHONPATH")] if p])
        for name in ("JUPYTER_RUNTIME_DIR", "IPYTHONDIR", "MPLCONFIGDIR"):
            os.environ[name] = os.path.join(folder, name.lower())
        # No warning from the kernel's debugger about Python's frozen modules on every run.
        os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"
        client = NotebookClient(notebook, timeout=CELL_TIMEOUT, kernel_name="python3",
                                resources={"metadata": {"path": folder}})
        try:
            client.execute()
        except CellExecutionError as error:
            fail(f"{path}: a cell raised:\n" + re.sub(r"\x1b\[[0-9;]*m", "", str(error)))
        left = sorted(os.listdir(folder))
    streams = [
        output.text
        for cell in notebook.cells if cell.cell_type == "code"
        for output in cell.outputs if output.output_type == "stream" and output.name == "stdout"
    ]
    print("".join(streams), end="")
    code_cells = sum(cell.cell_type == "code" for cell in notebook.cells)
    print(f"ok: {path}: {code_cells} code cells ran (temporary folder held {left})")


def main(argv):
    if len(argv) == 3 and argv[1] == "--stored":
        check_stored(argv[2])
    elif len(argv) == 4 and argv[1] == "--execute":
        execute(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv)
