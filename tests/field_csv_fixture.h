// Shared set-up for the field CSV tests: a field of seeded values and its used cells as the
// row-major values the parser gives.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "scenario/field_csv.h"
#include "tests/sim_fixture.h"

// A field of `rows` x `columns` used cells holding seeded values in [0, 1).
inline std::unique_ptr<FieldState> SeededField(int rows, int columns, unsigned seed) {
  auto s = std::make_unique<FieldState>();
  s->NY = rows - 1;
  s->NX = columns - 1;
  FillRandom(*s, seed);
  return s;
}

// Temp over rows 0..NY and columns 0..NX, row-major.
inline std::vector<double> UsedTemp(const FieldState& s) {
  std::vector<double> values;
  for (int r = 0; r <= s.NY; ++r)
    for (int c = 0; c <= s.NX; ++c) values.push_back(s.Temp[r][c]);
  return values;
}

// The bit patterns of `values`, so that -0.0 and 0.0 differ and NaNs compare.
inline std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}
