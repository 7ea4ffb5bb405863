// The system's text for an error number, as every message of this program gives it: "No space
// left on device". Plain POSIX, for the windows and for batch runs alike.
#pragma once

#include <string>

// The text of `error` (an errno value), safe to call from any thread.
std::string SystemErrorText(int error);
