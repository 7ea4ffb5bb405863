#include "scenario/system_error.h"

#include <cstring>

namespace {

// The GNU strerror_r, which g++ selects, returns the text, which may be a static one; the XSI
// one, the only one of emscripten's C library, fills the buffer and returns 0.
[[maybe_unused]] std::string ErrorText(const char* text, const char*) {
  return text;
}
[[maybe_unused]] std::string ErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string SystemErrorText(int error) {
  char buffer[256];
  // Thread-safe, unlike strerror.
  return ErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
}
