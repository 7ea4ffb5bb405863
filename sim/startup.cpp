// The start-up values given to a state, as the main window gives them when it starts.
#include "sim/startup.h"

#include <iterator>
#include <stdexcept>
#include <string>

// The size check comes before any assignment, so a state whose GridSide is below 151 is left
// unchanged when this throws.
void SetStartupGrid(FieldState& state) {
  if (state.GridSide() < StartupGridSide)
    throw std::invalid_argument("SetStartupGrid: grids of side " +
                                std::to_string(state.GridSide()) +
                                " cannot hold the start-up grid");
  state.NX = StartupCells;
  state.NY = StartupCells;
  // NX is set before it is read here, so DX = 1.0 / 150, about 0.00667.
  state.DX = 1.0 / state.NX;
  state.DY = 1.0 / state.NY;
}

// Item 1 gives 5; item -1 or 3 falls outside the table and keeps `current`.
int BlobSzForItem(int item, int current) {
  if (item < 0 || item >= static_cast<int>(std::size(BlobSizeOfItem))) return current;
  return BlobSizeOfItem[item];
}

// For example, position 50 of maximum 100 gives 0.005.
double DiffusionAtBarPosition(int position, int maximum) {
  return position * 0.01 / maximum;
}

// The grid is set first, so if it throws, nothing else in the state has changed.
void ApplyStartupValues(FieldState& state) {
  SetStartupGrid(state);
  state.BlobTemp = StartupBlobTemp;
  state.BlobSz = BlobSzForItem(StartupBlobSizeItem, state.BlobSz);
  state.Diff = 0.0;
  state.Time = 0.0;
  state.ResetFields();
  state.ApplyFlowPattern(FlowPattern::LeftToRight);
}
