// What to tell the user when a step would overflow: the same advice in the window's message box,
// in a batch run's last line and in the Python module's exception, each in its own words.
#pragma once

#include <string>

// The advice for a run whose step under `scheme` overflowed.
std::string OverflowAdvice(int scheme);

// The advice for a batch run whose step under `scheme` overflowed: the options that avoid it,
// and how to go on from `lastField`, the last field written (as a message quotes it).
std::string BatchOverflowAdvice(int scheme, const std::string& lastField);

// The advice for a program driving the model (the Python module): the settings that avoid it.
std::string SimulationOverflowAdvice(int scheme);
