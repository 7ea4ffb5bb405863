// How the fuzz targets report a broken property: the fault on one line, then an abort, which
// libFuzzer takes as a crash and keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void FuzzFailure(const char* target, const std::string& fault) {
  std::fprintf(stderr, "%s: %s\n", target, fault.c_str());
  std::abort();
}
