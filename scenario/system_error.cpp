#include "scenario/system_error.h"

#include <cstring>

std::string SystemErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r, which g++ selects: thread-safe, and it may return a static text.
  return strerror_r(error, buffer, sizeof buffer);
}
