// A grid's row as the picture code reads it: the one place that knows how FieldGrid stores its
// rows.
#pragma once

#include "sim/field_state.h"

inline const double* GridRow(const FieldGrid& grid, int row) {
  return grid[row].data();
}
