// The tick spacing of a slice chart's sample axis.
#include "display/axis_ticks.h"

#include <initializer_list>

double SampleTickInterval(long long n) {
  constexpr long long kMaxIntervals = 6;
  for (double decade = 1.0;; decade *= 10.0) {
    for (double step : {1.0, 2.0, 5.0}) {
      if (static_cast<double>(n) / (step * decade) <= kMaxIntervals) return step * decade;
    }
  }
}
