// The state the main window gives the simulation at start-up, for tests and benchmarks too.
#pragma once

#include "sim/field_state.h"

constexpr int StartupCells = 150;
constexpr int StartupBlobSz = 5;

// Grid size and spacing, blob temperature 1.0, Medium blob size, no diffusion, time 0, then
// ResetFields and the left-to-right flow.
void ApplyStartupValues(FieldState& state);
