// The values the main window gives the simulation when it starts, kept here once: the window
// takes them from here, and so do the tests and benchmarks that start a state the same way.
#pragma once

#include "sim/field_state.h"

// Cell widths across and down the square.
constexpr int StartupCells = 150;
// The grids' side that holds the start-up grid, rows and columns 0..StartupCells: the side of a
// state that only a program's run holds (a batch run, a simulation), whose grid never changes.
constexpr int StartupGridSide = StartupCells + 1;
// The temperature a deposit writes until the scale is clicked.
constexpr double StartupBlobTemp = 1.0;
// BlobSz for each item of the blob-size choice: Small, Medium, Large.
constexpr int BlobSizeOfItem[] = {2, 5, 20};
// The item the blob-size choice starts on (Medium), as the main window's design selects it.
constexpr int StartupBlobSizeItem = 1;
// The diffusion scroll bar's last position, as the main window's design sets it.
constexpr int DiffusionBarMaximum = 100;

// Diff at a position of a diffusion bar that runs from 0 to `maximum`: 0 to 0.01.
double DiffusionAtBarPosition(int position, int maximum);

// NX and NY become StartupCells, DX and DY the cell width and height. Throws
// std::invalid_argument for a state whose grids are too small to hold them.
void SetStartupGrid(FieldState& state);

// BlobSz for an item of the blob-size choice; for no item (-1) or any other, `current`.
int BlobSzForItem(int item, int current);

// The main window's start-up sequence on the model alone: the grid, the blob temperature and the
// blob size its design selects, no diffusion (the scroll bar starts at 0), time 0, then
// ResetFields and the left-to-right flow. A batch run starts from here, and so do the tests.
void ApplyStartupValues(FieldState& state);
