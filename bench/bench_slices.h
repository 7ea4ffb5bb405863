// The four slices every benchmark with slices opens: both diagonals, the middle row and the
// middle column, each across the whole field (151 samples), in slots 0 to 3.
#pragma once

#include "slices/slice_record.h"
#include "slices/slice_table.h"

constexpr SliceRecord BenchSlices[NSlices] = {
    {0, 0, 150, 150, 0}, {0, 150, 150, 0, 1}, {0, 75, 150, 75, 2}, {75, 0, 75, 150, 3}};
