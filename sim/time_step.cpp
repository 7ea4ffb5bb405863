// The explicit step, written for the compiler: reciprocals instead of divisions, one pointer per
// row, no aliasing, and the scheme and diffusion choices hoisted out of the inner loop so that it
// vectorises. Both passes of the step happen here: the rate pass computes every interior rate
// from the old field and stages the new values; only when none of them overflowed are they
// committed to Temp.
//
// The rate pass is compiled twice from the one source below: once for the baseline instruction
// set and once, through a wrapper with GCC's target("avx2") attribute, for AVX2, into which the
// always-inlined rows are vectorised four doubles wide. TimeStep picks the AVX2 build at run time
// where the processor has it (sim/kernel_path.h). Both builds give the same bits: the target
// leaves out FMA, and the sim library is compiled with -ffp-contract=off besides, so no build
// fuses a multiply and an add; nothing reorders a sum. The rows are written with each
// operation's order fixed, and both builds keep it.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "sim/field_state.h"
#include "sim/flushing_real.h"
#include "sim/fp_guard.h"
#include "sim/kernel_path.h"

// The rows and the pass are inlined into each build's entry below, so that each is vectorised
// for that build's instruction set; a call left out of line would run the baseline code.
#define ADS_KERNEL_INLINE [[gnu::always_inline]] inline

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

// The rows a row of the rate pass reads and writes. The rows take it, and the coefficients, by
// value: GCC then holds to the pointers' restrict and knows that no store of the loop changes a
// coefficient, so the loop vectorises with no run-time alias checks (taken by reference, the
// checks exceed GCC's limit once the grids' rows come from storage of their own).
struct RowPointers {
  const double* __restrict up;
  const double* __restrict mid;
  const double* __restrict down;
  const double* __restrict u;
  const double* __restrict v;
  double* __restrict rate;
  double* __restrict staged;
};

// Real is double, or where the processor cannot flush subnormals FlushingReal (see below).
template <typename Real, bool Diffuse>
ADS_KERNEL_INLINE void UpwindRow(const RowPointers p, const StepCoefficients c, int last) {
  for (int j = 1; j <= last; ++j) {
    const Real t = p.mid[j];
    const Real u = p.u[j];
    const Real v = p.v[j];
    const Real back = t - p.mid[j - 1];
    const Real fwd = p.mid[j + 1] - t;
    const Real above = t - p.up[j];
    const Real below = p.down[j] - t;
    // Upwind differences without a branch or a comparison (either keeps the loop from
    // vectorising): the positive part of the velocity, (u + |u|) / 2, takes the backward
    // difference and the rest the forward one. Both parts are exact, and one of them is 0.
    const Real uPos = (u + Abs(u)) * 0.5;
    const Real vPos = (v + Abs(v)) * 0.5;
    const Real ax = (uPos * back + (u - uPos) * fwd) * c.invDX;
    const Real ay = (vPos * above + (v - vPos) * below) * c.invDY;
    Real r = -ax - ay;
    if constexpr (Diffuse) {
      const Real lx = (fwd - back) * c.invDX2;
      const Real ly = (below - above) * c.invDY2;
      r += (lx + ly) * c.diff;
    }
    p.rate[j] = Stored(r);
    p.staged[j] = Stored(c.dt * r + t);
  }
}

// Written with each neighbour's difference from the cell: a uniform field then stays exactly
// uniform, and the centred first differences and the second differences share their inputs.
// The second differences are scaled by 1/DX^2 before they are weighted, as in the formulas, so a
// field grows too large for this scheme well before it is too large for the upwind one.
template <typename Real>
ADS_KERNEL_INLINE void LaxWendroffRow(const RowPointers p, const StepCoefficients c, int last) {
  const Real halfDt = Real(c.dt) * 0.5;
  for (int j = 1; j <= last; ++j) {
    const Real t = p.mid[j];
    const Real u = p.u[j];
    const Real v = p.v[j];
    const Real dLeft = p.mid[j - 1] - t;
    const Real dRight = p.mid[j + 1] - t;
    const Real dTop = p.up[j] - t;
    const Real dBottom = p.down[j] - t;
    const Real gx = (dRight - dLeft) * c.halfInvDX;
    const Real gy = (dBottom - dTop) * c.halfInvDY;
    const Real lx = (dRight + dLeft) * c.invDX2;
    const Real ly = (dBottom + dTop) * c.invDY2;
    const Real r =
        (-u) * gx - v * gy + (u * u * halfDt + c.diff) * lx + (v * v * halfDt + c.diff) * ly;
    p.rate[j] = Stored(r);
    p.staged[j] = Stored(c.dt * r + t);
  }
}

enum class RowKind { Upwind, UpwindDiffusing, LaxWendroff };

template <typename Real, RowKind Kind>
ADS_KERNEL_INLINE void RatePass(FieldState& s, const StepCoefficients& c) {
  const int last = s.NX - 1;
  for (int i = 1; i <= s.NY - 1; ++i) {
    const RowPointers p{s.Temp[i - 1].data(),   s.Temp[i].data(), s.Temp[i + 1].data(),
                        s.VelX[i].data(),       s.VelY[i].data(), s.TempRate[i].data(),
                        s.StepStaging[i].data()};
    if constexpr (Kind == RowKind::LaxWendroff) {
      LaxWendroffRow<Real>(p, c, last);
    } else {
      UpwindRow<Real, Kind == RowKind::UpwindDiffusing>(p, c, last);
    }
  }
}

// The one source of both builds.
template <typename Real = double>
ADS_KERNEL_INLINE void RatePasses(FieldState& s, const StepCoefficients& c, int scheme) {
  if (scheme == SchemeLaxWendroff) {
    RatePass<Real, RowKind::LaxWendroff>(s, c);
  } else if (s.Diff > 0.0) {
    RatePass<Real, RowKind::UpwindDiffusing>(s, c);
  } else {
    RatePass<Real, RowKind::Upwind>(s, c);
  }
}

void RatePassesPortable(FieldState& s, const StepCoefficients& c, int scheme) {
  RatePasses(s, c, scheme);
}

#if defined(__x86_64__) || defined(__i386__)
// "avx2" alone: it implies AVX and the SSE levels below it but not FMA, so no multiply and add
// can be fused here whatever the contraction setting. GCC ends the function with vzeroupper,
// so the baseline code that runs after it pays no AVX-SSE transition.
__attribute__((target("avx2"))) void RatePassesAvx2(FieldState& s, const StepCoefficients& c,
                                                    int scheme) {
  RatePasses(s, c, scheme);
}
#define ADS_HAVE_AVX2_BUILD 1
#endif

#if defined(__wasm__)
// WebAssembly keeps subnormals, where the native step flushes them (sim/fp_guard.h). Its plain
// rows still give the native bits when no operation of the step can read or produce a
// subnormal, and the rows on FlushingReal, several times slower, are needed only otherwise.
//
// A sum or difference that is not zero is at least the unit in the last place of its smaller
// operand, 2^-52 of its size; a product is at least the product of the sizes. Along any path
// through a row there are at most 6 sums and 3 products by a factor that is a velocity, a
// coefficient, 0.5 or the step length, or a product of up to three of them (u * u * dt / 2). With
// every such factor at least 2^-16, a result that is not zero is at least its smallest
// temperature that is not zero times 2^(-6 * 52 - 3 * 48): from 2^-500 on, a normal number. Only a
// loaded field or a blob of a tiny temperature puts values below that into the field.
constexpr double kSmallestPlainTemperature = 0x1p-500;
constexpr double kSmallestPlainFactor = 0x1p-16;

// Whether the used cells of `grid` hold a value that is not zero but smaller than `floor`.
bool HoldsBelow(const FieldGrid& grid, const FieldState& s, double floor) {
  bool below = false;
  for (int i = 0; i <= s.NY; ++i) {
    for (int j = 0; j <= s.NX; ++j) {
      const double size = std::fabs(grid[i][j]);
      below |= (size < floor) & (size != 0.0);
    }
  }
  return below;
}

bool StaysNormal(const FieldState& s, const StepCoefficients& c) {
  for (const double factor : {c.invDX, c.invDY, c.invDX2, c.invDY2, c.halfInvDX, c.halfInvDY, c.dt})
    if (!(factor >= kSmallestPlainFactor)) return false;
  if (c.diff != 0.0 && !(c.diff >= kSmallestPlainFactor)) return false;
  return !HoldsBelow(s.Temp, s, kSmallestPlainTemperature) &&
         !HoldsBelow(s.VelX, s, kSmallestPlainFactor) &&
         !HoldsBelow(s.VelY, s, kSmallestPlainFactor);
}

// Whether the passes produced an infinity or a NaN, where no flag tells (sim/fp_guard.h). From a
// finite field every fault the flags would show reaches the staged value of its cell: each
// operation of a row carries an infinity or a NaN on, and the step length is finite and above 0.
bool StagedNotFinite(const FieldState& s) {
  bool notFinite = false;
  for (int i = 1; i <= s.NY - 1; ++i)
    for (int j = 1; j <= s.NX - 1; ++j) notFinite |= !std::isfinite(s.StepStaging[i][j]);
  return notFinite;
}
#endif

}  // namespace

double StepLength(const FieldState& s) {
  return (1.0 * s.DX) * s.DX / (4.0 * s.Diff + 2.0 * s.DX * s.MaxVelSq + 0.00001);
}

double FieldState::TimeStep(int scheme) {
  return TimeStepWith(scheme, ActiveKernelPath());
}

double FieldState::TimeStepWith(int scheme, KernelPath path) {
  if (!KernelPathAvailable(path)) {
    throw std::invalid_argument(std::string("This processor cannot run the ") +
                                KernelPathName(path) + " build of the step.");
  }
  const double dt = StepLength(*this);
  const StepCoefficients c{
      1.0 / DX, 1.0 / DY, 1.0 / (DX * DX), 1.0 / (DY * DY), 0.5 * (1.0 / DX), 0.5 * (1.0 / DY),
      Diff,     dt};
  // Only what the passes themselves raise counts: a state with no cells (DX = 0) has infinite
  // coefficients that no cell ever uses.
  StepFpGuard guard;

#if defined(__wasm__)
  if (StaysNormal(*this, c)) {
    RatePassesPortable(*this, c, scheme);
  } else {
    RatePasses<FlushingReal>(*this, c, scheme);
  }
#elif defined(ADS_HAVE_AVX2_BUILD)
  if (path == KernelPath::Avx2) {
    RatePassesAvx2(*this, c, scheme);
  } else {
    RatePassesPortable(*this, c, scheme);
  }
#else
  RatePassesPortable(*this, c, scheme);
#endif

#if defined(__wasm__)
  const bool faulted = StagedNotFinite(*this);
#else
  const bool faulted = StepFpGuard::Faulted();
#endif
  if (faulted) {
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
