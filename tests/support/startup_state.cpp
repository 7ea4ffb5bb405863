/*
 * Sets the grid, blob temperature and size, zero diffusion and time, clears the fields, then
 * applies the left-to-right flow, in that order.
 */
#include "tests/support/startup_state.h"

#include "sim/startup.h"

void ApplyStartupValues(FieldState& state) {
  SetStartupGrid(state);
  state.BlobTemp = StartupBlobTemp;
  state.BlobSz = BlobSzForItem(StartupBlobSizeItem, state.BlobSz);
  state.Diff = 0.0;
  state.Time = 0.0;
  state.ResetFields();
  state.ApplyFlowPattern(FlowPattern::LeftToRight);
}
