// Checks on a whole field that tests and benchmarks share.
#pragma once

#include "sim/field_state.h"

// True when every used cell of Temp (rows 0..NY, columns 0..NX) is finite.
bool AllTempFinite(const FieldState& state);
