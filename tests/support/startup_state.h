// A state brought to the values the main window starts the simulation with, without a window.
#pragma once

#include "sim/field_state.h"

// The window's start-up sequence on the model alone: the grid, blob temperature and the blob
// size its design selects, no diffusion (the scroll bar starts at 0), time 0, then ResetFields
// and the left-to-right flow.
void ApplyStartupValues(FieldState& state);
