// The step with its formulas written out literally, one division per term and one loop per
// pass. It is the yardstick the fast step is checked and timed against.
#pragma once

#include "sim/field_state.h"

double LiteralTimeStep(FieldState& state, int scheme);
