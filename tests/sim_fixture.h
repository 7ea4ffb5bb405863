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
