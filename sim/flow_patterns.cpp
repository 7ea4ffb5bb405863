// ApplyFlowPattern: the velocity of every used cell under each of the seven flows.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sim/field_state.h"
#include "sim/flow_table.h"

namespace {

#if defined(__wasm__)
// The sine of the Wave flow, as the native build's C library gives it. emscripten's sin is not
// always correctly rounded (for 5 of the flow's 151 arguments it is one unit off), glibc's is on
// all of them; the sine in quad precision rounded to a double is too, and gives the same bits.
// Quad precision is software and slow, and a flow asks for the same 151 arguments on every row,
// so each one's sine is kept.
double FlowSine(double x) {
  struct Kept {
    std::uint64_t bits;
    double sine;
    bool used;
  };
  static Kept kept[256];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  Kept& slot = kept[(bits ^ (bits >> 29) ^ (bits >> 43)) & 255u];
  if (!slot.used || slot.bits != bits)
    slot = {bits, static_cast<double>(sinl(static_cast<long double>(x))), true};
  return slot.sine;
}
#else
double FlowSine(double x) {
  return std::sin(x);
}
#endif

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
      return {1.0, FlowSine(j * 5.0 * 3.14 / s.NX) * 1.0};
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
