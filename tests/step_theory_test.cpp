// The step against what the theory of these schemes says they do, rather than against their
// update formulas: the exact decay of a sine mode under explicit diffusion, the moments of a
// profile carried by first-order upwind, and the von Neumann growth of Lax-Wendroff's modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "tests/sim_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// --- Diffusion alone -------------------------------------------------------------------------

// With the edges held at 0, sin(pi m i / NY) sin(pi n j / NX) is an eigenvector of the explicit
// five-point diffusion step: each step multiplies it by
//   1 - 4 r (sin^2(pi m / 2 NY) + sin^2(pi n / 2 NX)),  r = Diff dt / DX^2.
// The highest modes (m, n near 150) have a factor near -1: they flip sign at every step.
struct DecayCase {
  const char* name;
  int m;  // half-waves down the rows
  int n;  // half-waves across the columns
  double diff;
  int scheme;
};

void PrintTo(const DecayCase& c, std::ostream* os) {
  *os << c.name;
}

class DiffusionDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P(DiffusionDecay, ASineModeShrinksByTheExactDiscreteFactor) {
  const DecayCase& c = GetParam();
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Still);
  s->Diff = c.diff;
  const auto mode = [&](int i, int j) {
    if (i == 0 || i == s->NY || j == 0 || j == s->NX) return 0.0;  // the mode's nodes, exactly
    return std::sin(kPi * c.m * i / s->NY) * std::sin(kPi * c.n * j / s->NX);
  };
  for (int i = 0; i <= s->NY; ++i)
    for (int j = 0; j <= s->NX; ++j) s->Temp[i][j] = mode(i, j);

  double amplitude = 1.0;
  for (int k = 1; k <= 60; ++k) {
    const double dt = s->TimeStep(c.scheme);
    const double r = s->Diff * dt / (s->DX * s->DX);
    const double sy = std::sin(kPi * c.m / (2.0 * s->NY));
    const double sx = std::sin(kPi * c.n / (2.0 * s->NX));
    amplitude *= 1.0 - 4.0 * r * (sy * sy + sx * sx);
    for (int i = 0; i <= s->NY; ++i)
      for (int j = 0; j <= s->NX; ++j)
        ASSERT_NEAR(s->Temp[i][j], amplitude * mode(i, j), 1e-12)
            << "cell " << i << "," << j << " after " << k << " steps";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DiffusionDecay,
    ::testing::Values(DecayCase{"Lowest", 1, 1, 0.01, SchemeSimpleUpwind},
                      DecayCase{"Oblong", 2, 5, 0.0037, SchemeSimpleUpwind},
                      DecayCase{"FineDownTheRows", 40, 1, 0.001, SchemeSimpleUpwind},
                      DecayCase{"WeakDiffusion", 5, 5, 0.0001, SchemeSimpleUpwind},
                      DecayCase{"Highest", 149, 149, 0.01, SchemeSimpleUpwind},
                      DecayCase{"LaxWendroff", 7, 3, 0.0037, SchemeLaxWendroff},
                      DecayCase{"LaxWendroffFine", 149, 120, 0.01, SchemeLaxWendroff}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Upwind translation ----------------------------------------------------------------------

// The first moments of a field, in the model's lengths (x = j DX across, y = i DY down).
struct Moments {
  double mass = 0.0;
  double meanX = 0.0;
  double meanY = 0.0;
  double varX = 0.0;
  double varY = 0.0;
};

Moments MomentsOf(const FieldState& s) {
  Moments m;
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) {
      m.mass += s.Temp[i][j];
      m.meanX += s.Temp[i][j] * j * s.DX;
      m.meanY += s.Temp[i][j] * i * s.DY;
    }
  m.meanX /= m.mass;
  m.meanY /= m.mass;
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) {
      const double dx = j * s.DX - m.meanX;
      const double dy = i * s.DY - m.meanY;
      m.varX += s.Temp[i][j] * dx * dx;
      m.varY += s.Temp[i][j] * dy * dy;
    }
  m.varX /= m.mass;
  m.varY /= m.mass;
  return m;
}

class UpwindTranslation : public ::testing::TestWithParam<double> {};

// First-order upwind at Courant number C = u dt / DX moves a profile's centroid at exactly u
// and spreads it like diffusion with the coefficient D_num = u DX / 2 (1 - C), added to any
// physical diffusion D: the variance along the flow grows by 2 (D + D_num) t, the one across it
// by 2 D t. The profile starts 45 cells from the inflow edge, four cells wide, and stays clear of
// every edge: what it has there stays below 1e-16 of its peak.
TEST_P(UpwindTranslation, TheCentroidMovesWithTheFlowAndTheVarianceGrowsByTheNumericalDiffusion) {
  auto s = MakeStartedState();  // left to right: u = 1, v = 0
  s->Diff = GetParam();
  constexpr double kWidth = 4.0;  // cells
  for (int i = 0; i <= s->NY; ++i)
    for (int j = 0; j <= s->NX; ++j) {
      const double di = (i - 75) / kWidth;
      const double dj = (j - 45) / kWidth;
      s->Temp[i][j] = std::exp(-0.5 * (di * di + dj * dj));
    }
  const Moments start = MomentsOf(*s);
  const double u = 1.0;

  double t = 0.0;
  double spread = 0.0;  // the growth of the variance along the flow
  for (int k = 1; k <= 80; ++k) {
    const double dt = s->TimeStep(SchemeSimpleUpwind);
    const double courant = u * dt / s->DX;
    const double numericalDiff = u * s->DX / 2.0 * (1.0 - courant);
    t += dt;
    spread += 2.0 * (s->Diff + numericalDiff) * dt;
    if (k % 20 != 0) continue;
    SCOPED_TRACE("after " + std::to_string(k) + " steps");
    const Moments now = MomentsOf(*s);
    EXPECT_NEAR(now.mass, start.mass, 1e-12 * start.mass);
    EXPECT_NEAR(now.meanX - start.meanX, u * t, 1e-13);
    EXPECT_NEAR(now.meanY, start.meanY, 1e-13);
    EXPECT_NEAR(now.varX - start.varX, spread, 1e-12 * spread);
    EXPECT_NEAR(now.varY - start.varY, 2.0 * s->Diff * t, 1e-12 * start.varY);
  }
}

std::string DiffusionName(const ::testing::TestParamInfo<double>& info) {
  static const char* const names[] = {"None", "Weak", "Medium"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Diffusion, UpwindTranslation, ::testing::Values(0.0, 0.001, 0.0037),
                         DiffusionName);

// --- Lax-Wendroff's von Neumann growth -------------------------------------------------------

// The complex Fourier mode exp(i (a j + b i)), carried as two real fields, its real and its
// imaginary part: the step is real and linear, so after k steps the two are the real and
// imaginary parts of G^k exp(i (a j + b i)), and the modulus of each cell is |G|^k, G being the
// scheme's amplification factor at (a, b). The edges do not move, so after k steps only cells
// at least k from every edge still hold the pure mode.
class ComplexMode {
 public:
  ComplexMode(FlowPattern pattern, double a, double b) {
    for (auto* part : {&re_, &im_}) {
      *part = MakeStartedState();
      (*part)->ApplyFlowPattern(pattern);
    }
    for (int i = 0; i <= re_->NY; ++i)
      for (int j = 0; j <= re_->NX; ++j) {
        re_->Temp[i][j] = std::cos(a * j + b * i);
        im_->Temp[i][j] = std::sin(a * j + b * i);
      }
  }

  void Step() {
    re_->TimeStep(SchemeLaxWendroff);
    im_->TimeStep(SchemeLaxWendroff);
    ++steps_;
  }

  // The largest difference, over the cells that still hold the pure mode, between a cell's
  // modulus and g^k after k steps.
  double LargestDepartureFrom(double g) const {
    const double expected = std::pow(g, steps_);
    double worst = 0.0;
    for (int i = steps_; i <= re_->NY - steps_; ++i)
      for (int j = steps_; j <= re_->NX - steps_; ++j)
        worst = std::max(worst, std::fabs(Modulus(i, j) - expected));
    return worst;
  }

  // The largest |G| measured over the cells that still hold the pure mode.
  double LargestGrowth() const {
    double largest = 0.0;
    for (int i = steps_; i <= re_->NY - steps_; ++i)
      for (int j = steps_; j <= re_->NX - steps_; ++j)
        largest = std::max(largest, std::pow(Modulus(i, j), 1.0 / steps_));
    return largest;
  }

 private:
  std::unique_ptr<FieldState> re_;
  std::unique_ptr<FieldState> im_;
  int steps_ = 0;

  double Modulus(int i, int j) const { return std::hypot(re_->Temp[i][j], im_->Temp[i][j]); }
};

constexpr int kGrowthSteps = 40;

// u dt / DX for a started state under the pattern, whose velocities are at most 1 per axis.
double CourantNumberOf(FlowPattern pattern) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(pattern);
  return StepLength(*s) / s->DX;
}

// The step corrects each axis with its own one-dimensional Lax-Wendroff term and has no
// cross-derivative term. With u = v = 1 and Courant number C on both axes its amplification
// factor is
//   G = 1 - i C (sin a + sin b) - C^2 (2 - cos a - cos b),
// whose modulus peaks on the diagonal a = b, at cos a = 1 - 1 / (2 (1 - C^2)), where
// |G| = 1 / sqrt(1 - C^2) > 1. With the step length of the diagonal flow, C = 0.2499 and the
// fastest mode, about 5.8 cells long along each axis, grows by 1.0328 a step. (The full
// two-dimensional scheme, with the cross term, would hold every mode at |G| <= 1 at this C.)
TEST(LaxWendroffGrowth, UnderTheDiagonalFlowTheFastestModeGrowsByTheVonNeumannFactor) {
  const double c = CourantNumberOf(FlowPattern::DiagDown);
  const double peak = std::acos(1.0 - 1.0 / (2.0 * (1.0 - c * c)));
  const double fastest = 1.0 / std::sqrt(1.0 - c * c);
  EXPECT_NEAR(c, 0.24991, 1e-5);
  EXPECT_NEAR(peak, 1.08525, 1e-5);
  EXPECT_NEAR(fastest, 1.03277, 1e-5);

  ComplexMode mode(FlowPattern::DiagDown, peak, peak);
  for (int k = 1; k <= kGrowthSteps; ++k) {
    mode.Step();
    ASSERT_LE(mode.LargestDepartureFrom(fastest), 1e-12 * std::pow(fastest, k))
        << "after " << k << " steps";
  }
}

// Around the peak, off the diagonal and across the flow, every mode grows more slowly.
TEST(LaxWendroffGrowth, UnderTheDiagonalFlowNoOtherModeGrowsFaster) {
  const double c = CourantNumberOf(FlowPattern::DiagDown);
  const double peak = std::acos(1.0 - 1.0 / (2.0 * (1.0 - c * c)));
  const double fastest = 1.0 / std::sqrt(1.0 - c * c);
  const struct {
    double a;
    double b;
  } others[] = {{0.9 * peak, 0.9 * peak},
                {1.1 * peak, 1.1 * peak},
                {peak, 0.8 * peak},
                {peak, -peak},
                {kPi / 2, kPi / 2},
                {kPi, kPi},
                {0.2, 0.1},
                {peak, 0.0},
                {2.5, 0.4}};
  for (const auto& o : others) {
    SCOPED_TRACE("a = " + std::to_string(o.a) + ", b = " + std::to_string(o.b));
    ComplexMode mode(FlowPattern::DiagDown, o.a, o.b);
    for (int k = 0; k < kGrowthSteps; ++k) mode.Step();
    EXPECT_LT(mode.LargestGrowth(), fastest - 1e-4);
  }
}

// Along one axis the step is the one-dimensional Lax-Wendroff scheme, stable for C <= 1:
//   |G|^2 = 1 - C^2 (1 - C^2) (1 - cos a)^2,
// below 1 for every a but 0, whatever b, since nothing moves along the rows.
TEST(LaxWendroffGrowth, UnderTheLeftToRightFlowNoModeGrows) {
  const double c = CourantNumberOf(FlowPattern::LeftToRight);
  EXPECT_NEAR(c, 0.49963, 1e-5);
  const struct {
    double a;
    double b;
  } modes[] = {{1.08525, 1.08525},  // the diagonal flow's fastest mode
               {kPi / 2, 0.3},     {kPi, 0.0}, {0.1, 2.0}, {0.0, 1.3}, {2.5, -2.5}};
  for (const auto& m : modes) {
    SCOPED_TRACE("a = " + std::to_string(m.a) + ", b = " + std::to_string(m.b));
    const double damping = 1.0 - std::cos(m.a);
    const double expected = std::sqrt(1.0 - c * c * (1.0 - c * c) * damping * damping);
    ASSERT_LE(expected, 1.0);
    ComplexMode mode(FlowPattern::LeftToRight, m.a, m.b);
    for (int k = 1; k <= kGrowthSteps; ++k) {
      mode.Step();
      ASSERT_LE(mode.LargestDepartureFrom(expected), 1e-12) << "after " << k << " steps";
    }
  }
}

}  // namespace
