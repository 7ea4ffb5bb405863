// The explicit step, written for the compiler: reciprocals instead of divisions, one pointer per
// row, no aliasing, and the scheme and diffusion choices hoisted out of the inner loop so that it
// vectorises. Both passes of the step happen here: the rate pass computes every interior rate
// from the old field and stages the new values; only when none of them overflowed are they
// committed to Temp.
#include <cmath>
#include <cstring>

#include "sim/field_state.h"
#include "sim/fp_guard.h"

namespace {

struct StepCoefficients {
  double invDX;
  double invDY;
  double invDX2;
  double invDY2;
  double halfInvDX;
  double halfInvDY;
  double diff;
  double dt;
};

struct RowPointers {
  const double* __restrict up;
  const double* __restrict mid;
  const double* __restrict down;
  const double* __restrict u;
  const double* __restrict v;
  double* __restrict rate;
  double* __restrict staged;
};

template <bool Diffuse>
void UpwindRow(const RowPointers& p, const StepCoefficients& c, int last) {
  for (int j = 1; j <= last; ++j) {
    const double t = p.mid[j];
    const double u = p.u[j];
    const double v = p.v[j];
    const double back = t - p.mid[j - 1];
    const double fwd = p.mid[j + 1] - t;
    const double above = t - p.up[j];
    const double below = p.down[j] - t;
    // Upwind differences without a branch or a comparison (either keeps the loop from
    // vectorising): the positive part of the velocity, (u + |u|) / 2, takes the backward
    // difference and the rest the forward one. Both parts are exact, and one of them is 0.
    const double uPos = (u + std::fabs(u)) * 0.5;
    const double vPos = (v + std::fabs(v)) * 0.5;
    const double ax = (uPos * back + (u - uPos) * fwd) * c.invDX;
    const double ay = (vPos * above + (v - vPos) * below) * c.invDY;
    double r = -ax - ay;
    if constexpr (Diffuse) {
      const double lx = (fwd - back) * c.invDX2;
      const double ly = (below - above) * c.invDY2;
      r += (lx + ly) * c.diff;
    }
    p.rate[j] = r;
    p.staged[j] = c.dt * r + t;
  }
}

// Written with each neighbour's difference from the cell: a uniform field then stays exactly
// uniform, and the centred first differences and the second differences share their inputs.
// The second differences are scaled by 1/DX^2 before they are weighted, as in the formulas, so a
// field grows too large for this scheme well before it is too large for the upwind one.
void LaxWendroffRow(const RowPointers& p, const StepCoefficients& c, int last) {
  const double halfDt = c.dt * 0.5;
  for (int j = 1; j <= last; ++j) {
    const double t = p.mid[j];
    const double u = p.u[j];
    const double v = p.v[j];
    const double dLeft = p.mid[j - 1] - t;
    const double dRight = p.mid[j + 1] - t;
    const double dTop = p.up[j] - t;
    const double dBottom = p.down[j] - t;
    const double gx = (dRight - dLeft) * c.halfInvDX;
    const double gy = (dBottom - dTop) * c.halfInvDY;
    const double lx = (dRight + dLeft) * c.invDX2;
    const double ly = (dBottom + dTop) * c.invDY2;
    const double r =
        (-u) * gx - v * gy + (u * u * halfDt + c.diff) * lx + (v * v * halfDt + c.diff) * ly;
    p.rate[j] = r;
    p.staged[j] = c.dt * r + t;
  }
}

template <typename RowFn>
void RatePass(FieldState& s, const StepCoefficients& c, RowFn row) {
  const int last = s.NX - 1;
  for (int i = 1; i <= s.NY - 1; ++i) {
    const RowPointers p{s.Temp[i - 1].data(),   s.Temp[i].data(), s.Temp[i + 1].data(),
                        s.VelX[i].data(),       s.VelY[i].data(), s.TempRate[i].data(),
                        s.StepStaging[i].data()};
    row(p, c, last);
  }
}

}  // namespace

double StepLength(const FieldState& s) {
  return (1.0 * s.DX) * s.DX / (4.0 * s.Diff + 2.0 * s.DX * s.MaxVelSq + 0.00001);
}

double FieldState::TimeStep(int scheme) {
  const double dt = StepLength(*this);
  const StepCoefficients c{
      1.0 / DX, 1.0 / DY, 1.0 / (DX * DX), 1.0 / (DY * DY), 0.5 * (1.0 / DX), 0.5 * (1.0 / DY),
      Diff,     dt};
  // Only what the passes themselves raise counts: a state with no cells (DX = 0) has infinite
  // coefficients that no cell ever uses.
  StepFpGuard guard;

  if (scheme == SchemeLaxWendroff) {
    RatePass(*this, c, LaxWendroffRow);
  } else if (Diff > 0.0) {
    RatePass(*this, c, UpwindRow<true>);
  } else {
    RatePass(*this, c, UpwindRow<false>);
  }

  if (StepFpGuard::Faulted()) {
    throw StepOverflowError(
        "The temperature overflowed: this step would have produced values too large to "
        "represent. The field was left as it was before the step.");
  }

  const std::size_t rowBytes = static_cast<std::size_t>(NX - 1) * sizeof(double);
  for (int i = 1; i <= NY - 1; ++i) {
    std::memcpy(&Temp[i][1], &StepStaging[i][1], rowBytes);
  }
  return dt;
}
