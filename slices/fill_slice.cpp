#include <algorithm>
#include <cstdlib>

#include "slices/slice_table.h"

LineSeries::~LineSeries() = default;

TColor SlotColour(int slot) {
  switch (slot) {
    case 0:
      return clBlue;
    case 1:
      return clGreen;
    case 2:
      return clPurple;
    case 3:
      return clYellow;
    default:
      return clTeal;
  }
}

void FillSlice(const SliceRecord& slice, const FieldState& state, LineSeries& series) {
  static const std::string kNoLabel;
  // 64-bit throughout: end points can lie far off the view, and k * dxs must not overflow.
  const long long dxs = static_cast<long long>(slice.X1) - slice.X0;
  const long long dys = static_cast<long long>(slice.Y1) - slice.Y0;
  const long long n = std::max(std::llabs(dxs), std::llabs(dys));
  series.Clear();
  for (long long k = 0; k <= n; ++k) {
    // Integer division truncates toward zero, which decides the cells a slanted line visits.
    const long long col = slice.X0 + (n == 0 ? 0 : (k * dxs) / n);
    const long long row = slice.Y0 + (n == 0 ? 0 : (k * dys) / n);
    const long long r = std::clamp<long long>(row, 0, state.NY);
    const long long c = std::clamp<long long>(col, 0, state.NX);
    series.Add(state.Temp[r][c], kNoLabel, clDefaultPointColour);
  }
}
