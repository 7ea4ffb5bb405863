// What to tell the user when a step would overflow: the same advice in the window's message box
// and in a batch run's last line.
#pragma once

#include <string>

// The advice for a run whose step under `scheme` overflowed.
std::string OverflowAdvice(int scheme);

// The advice for a batch run whose step under `scheme` overflowed: the options that avoid it,
// and how to go on from `lastField`, the last field written (as a message quotes it).
std::string BatchOverflowAdvice(int scheme, const std::string& lastField);
