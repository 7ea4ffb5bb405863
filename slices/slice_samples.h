// The cells a slice samples: n + 1 evenly stepped cells from (X0, Y0) to (X1, Y1), n being the
// larger of the two coordinate differences, each clamped onto the used grid.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "slices/slice_record.h"

struct SampledCell {
  int column = 0;
  int row = 0;
  bool operator==(const SampledCell&) const = default;
};

// Calls visit(column, row) for each sample k = 0..n in order. A slice of no length gives one
// sample at its start; a sample off the used grid (columns 0..nx, rows 0..ny) is clamped onto
// it, so the cell visited always lies in the grid.
template <typename Visit>
void ForEachSampledCell(const SliceRecord& slice, int nx, int ny, Visit&& visit) {
  // 64-bit throughout: end points can lie far off the view, and k * dxs must not overflow.
  const long long dxs = static_cast<long long>(slice.X1) - slice.X0;
  const long long dys = static_cast<long long>(slice.Y1) - slice.Y0;
  const long long n = std::max(std::llabs(dxs), std::llabs(dys));
  for (long long k = 0; k <= n; ++k) {
    // Integer division truncates toward zero, which decides the cells a slanted line visits.
    const long long col = slice.X0 + (n == 0 ? 0 : (k * dxs) / n);
    const long long row = slice.Y0 + (n == 0 ? 0 : (k * dys) / n);
    visit(static_cast<int>(std::clamp<long long>(col, 0, nx)),
          static_cast<int>(std::clamp<long long>(row, 0, ny)));
  }
}

// The cells in sampling order.
std::vector<SampledCell> SampledCells(const SliceRecord& slice, int nx, int ny);
