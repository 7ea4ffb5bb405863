#include "sim/startup.h"

void ApplyStartupValues(FieldState& state) {
  state.NX = StartupCells;
  state.NY = StartupCells;
  state.DX = 1.0 / state.NX;
  state.DY = 1.0 / state.NY;
  state.BlobTemp = 1.0;
  state.BlobSz = StartupBlobSz;
  state.Diff = 0.0;
  state.Time = 0.0;
  state.ResetFields();
  state.ApplyFlowPattern(FlowPattern::LeftToRight);
}
