// The shortest decimal that reads back as a given double: its digits as an integer and a power
// of ten. A table of a field's 22,801 values is written this way at every output of a batch run,
// so this is the fast path under ExactRealText; std::to_chars remains the reference it matches.
#pragma once

#include <cstdint>

struct ShortestDecimal {
  std::uint64_t digits = 0;  // at most 17 decimal digits, no trailing zero unless it is 0
  int exponent = 0;          // the value is digits x 10^exponent
};

// For a finite, nonzero double: the fewest digits that round to it, and of those the closest
// to it (ties to an even last digit). The sign is not part of the result.
ShortestDecimal ShortestDecimalOf(double value);
