// The values the main window gives the simulation when it starts, kept here once: the window
// takes them from here, and so do the tests and benchmarks that start a state the same way.
#pragma once

#include "sim/field_state.h"

// Cell widths across and down the square.
constexpr int StartupCells = 150;
// The temperature a deposit writes until the scale is clicked.
constexpr double StartupBlobTemp = 1.0;
// BlobSz for each item of the blob-size choice: Small, Medium, Large.
constexpr int BlobSizeOfItem[] = {2, 5, 20};
// The item the blob-size choice starts on (Medium), as the main window's design selects it.
constexpr int StartupBlobSizeItem = 1;

// NX and NY become StartupCells, DX and DY the cell width and height.
void SetStartupGrid(FieldState& state);

// BlobSz for an item of the blob-size choice; for no item (-1) or any other, `current`.
int BlobSzForItem(int item, int current);
