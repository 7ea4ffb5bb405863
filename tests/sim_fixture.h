// Shared set-up for the model tests: a heap-allocated state brought to its start-up values.
#pragma once

#include <cmath>
#include <memory>
#include <random>

#include "sim/field_state.h"
#include "sim/startup.h"
#include "tests/support/field_checks.h"

inline std::unique_ptr<FieldState> MakeStartedState() {
  auto state = std::make_unique<FieldState>();
  ApplyStartupValues(*state);
  return state;
}

// Fills every used cell of Temp, edges included, with seeded values in [lo, hi).
inline void FillRandom(FieldState& s, unsigned seed, double lo = 0.0, double hi = 1.0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(lo, hi);
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) s.Temp[i][j] = dist(gen);
}

inline double MaxAbsTemp(const FieldState& s) {
  double m = 0.0;
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) m = std::max(m, std::fabs(s.Temp[i][j]));
  return m;
}

constexpr FlowPattern kAllPatterns[] = {
    FlowPattern::LeftToRight, FlowPattern::DiagDown, FlowPattern::Explode, FlowPattern::Swirl,
    FlowPattern::Still,       FlowPattern::Implode,  FlowPattern::Wave};

// A pattern's name as it reads in a test's name.
inline const char* PatternName(FlowPattern pattern) {
  static const char* const names[] = {"LeftToRight", "DiagDown", "Explode", "Swirl",
                                      "Still",       "Implode",  "Wave"};
  return names[static_cast<int>(pattern)];
}

// Every build of the step's loops, for the tests that run once with each. A test skips the ones
// this processor cannot run (KernelPathAvailable).
constexpr KernelPath kAllKernelPaths[] = {KernelPath::Portable, KernelPath::Avx2};

// "Portable" or "Avx2", as a build reads in a test's name.
inline const char* KernelPathTestName(KernelPath path) {
  return path == KernelPath::Avx2 ? "Avx2" : "Portable";
}
