// ApplyFlowPattern: the velocity of every used cell under each of the seven flows.
#include <cmath>

#include "sim/field_state.h"
#include "sim/flow_table.h"

namespace {

struct Velocity {
  double x;
  double y;
};

// The velocity of cell [i][j] under a pattern; cx and cy are the centre in integer division.
Velocity PatternVelocity(FlowPattern pattern, const FieldState& s, int i, int j) {
  const int cx = s.NX / 2;
  const int cy = s.NY / 2;
  switch (pattern) {
    case FlowPattern::LeftToRight:
      return {1.0, 0.0};
    case FlowPattern::DiagDown:
      return {1.0, 1.0};
    case FlowPattern::Explode:
      return {(j - cx) * 2.0 / s.NX, (i - cy) * 2.0 / s.NY};
    case FlowPattern::Swirl:
      return {(i - cy) * 2.0 / s.NY, (j - cx) * (-2.0) / s.NX};
    case FlowPattern::Still:
      return {0.0, 0.0};
    case FlowPattern::Implode:
      return {(j - cx) * (-2.0) / s.NX, (i - cy) * (-2.0) / s.NY};
    case FlowPattern::Wave:
      // 3.14 rather than pi: the meander's period is part of the picture users know.
      return {1.0, std::sin(j * 5.0 * 3.14 / s.NX) * 1.0};
  }
  return {0.0, 0.0};
}

}  // namespace

std::string FieldState::ApplyFlowPattern(FlowPattern pattern) {
  MaxVelSq = 0.0;
  for (int i = 0; i <= NY; ++i) {
    for (int j = 0; j <= NX; ++j) {
      const Velocity v = PatternVelocity(pattern, *this, i, j);
      VelX[i][j] = v.x;
      VelY[i][j] = v.y;
      RaiseMaxVelSq(*this, i, j);
    }
  }
  return std::string(FlowEntryOf(pattern).label);
}
