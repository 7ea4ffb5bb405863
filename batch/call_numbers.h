// The whole numbers of a program's call, read as the command line reads the option of the same
// kind, with its range and its message, the value named by the call's parameter: steps(-1)
// raises SimulationValueError "steps=-1: out of range; use a whole number of steps, at least 0".
// A value is given as its digits, so that one past any machine integer is read and refused
// with the range like any other.
#pragma once

#include "batch/call_wording.h"

// Steps to take, as --at N reads N: 0 to 2147483647.
int CallSteps(const CallValue& steps);
// Steps from one output to the next, as --every K reads K: 1 to 2147483647.
int CallEvery(const CallValue& every);
// A picture's scale, as --scale S reads S: 1 to 8.
int CallScale(const CallValue& scale);
// A slot, as --close-slice K reads K: 0 to 3.
int CallSlot(const CallValue& slot);
