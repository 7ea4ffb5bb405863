/*
 * Scans every used cell of Temp and returns false at the first NaN or infinity.
 */
#include "tests/support/field_checks.h"

#include <cmath>

bool AllTempFinite(const FieldState& state) {
  for (int i = 0; i <= state.NY; ++i)
    for (int j = 0; j <= state.NX; ++j)
      if (!std::isfinite(state.Temp[i][j])) return false;
  return true;
}
