// A slice's samples along its cells, the colour of its slot, and the chart series filled
// from them.
#include "slices/slice_samples.h"
#include "slices/slice_table.h"
#include "slices/slice_text.h"

LineSeries::~LineSeries() = default;

// Slots 0 to 3 each get their own colour; slot 4 and any other value, negative ones included, get
// teal.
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

// The series is cleared first, so a refill replaces the old points. One static empty label serves
// every point. Temp is indexed by row, then column.
void FillSlice(const SliceRecord& slice, const FieldState& state, LineSeries& series) {
  static const std::string kNoLabel;
  series.Clear();
  ForEachSampledCell(slice, state.NX, state.NY, [&](int column, int row) {
    series.Add(state.Temp[row][column], kNoLabel, clDefaultPointColour);
  });
}

// For a slice from (0,0) to (3,1), n is 3 and truncation gives (0,0), (1,0), (2,0), (3,1).
std::vector<SampledCell> SampledCells(const SliceRecord& slice, int nx, int ny) {
  std::vector<SampledCell> cells;
  ForEachSampledCell(slice, nx, ny,
                     [&cells](int column, int row) { cells.push_back({column, row}); });
  return cells;
}

// Each cell from ForEachSampledCell is paired with its temperature, in sampling order, giving n +
// 1 samples.
std::vector<SliceSample> SampleSlice(const SliceRecord& slice, const FieldState& state) {
  std::vector<SliceSample> samples;
  ForEachSampledCell(slice, state.NX, state.NY, [&](int column, int row) {
    samples.push_back({{column, row}, state.Temp[row][column]});
  });
  return samples;
}
