/*
 * Checks the model's TimeStep and TimeStepWith against their contract rather than their theory.
 * The tests cover the step length for each flow pattern, and exact invariants across every
 * pattern, both schemes, with and without diffusion, and each kernel build: a cold field stays
 * cold, a uniform field stays uniform, edges stay fixed and the spare row and column stay zero.
 * They also compare each build with LiteralTimeStep, check the bounds of upwind, and check that a
 * step whose arithmetic overflows throws StepOverflowError and leaves the field as it was. Builds
 * the processor cannot run are skipped from SetUp.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <string>
#include <tuple>

#include "tests/sim_fixture.h"
#include "tests/support/literal_step.h"

namespace {

// One step-length expectation. The values follow the literal formula with DX = 1/150: Still gives
// 4.4444444, LeftToRight with MaxVelSq 1 gives 0.0033308, diagonal patterns with MaxVelSq 2 give
// 0.0016660, and Diff 0.01 adds 0.04 to the divisor, giving 0.00083318.
struct DtCase {
  const char* name;
  FlowPattern pattern;
  double diff;
  double dt;
};

class StepLengthTest : public ::testing::TestWithParam<DtCase> {};

TEST_P(StepLengthTest, MatchesTheStepFormula) {
  const DtCase& c = GetParam();
  auto s = MakeStartedState();
  s->ApplyFlowPattern(c.pattern);
  s->Diff = c.diff;
  const double dt = s->TimeStep(SchemeSimpleUpwind);
  EXPECT_NEAR(dt, c.dt, c.dt * 5e-5);  // the expected values have five digits
  // The second step runs on a field that has already stepped, yet its length must be bit-equal to
  // the first, since it depends only on DX, Diff and the velocities and not on the scheme or the
  // temperatures.
  EXPECT_EQ(s->TimeStep(SchemeLaxWendroff), dt);
  EXPECT_EQ(s->Time, 0.0) << "the caller adds the step to the time";
}

INSTANTIATE_TEST_SUITE_P(
    Values, StepLengthTest,
    ::testing::Values(DtCase{"LeftToRight", FlowPattern::LeftToRight, 0.0, 0.0033308},
                      DtCase{"DiagDown", FlowPattern::DiagDown, 0.0, 0.0016660},
                      DtCase{"Explode", FlowPattern::Explode, 0.0, 0.0016660},
                      DtCase{"Swirl", FlowPattern::Swirl, 0.0, 0.0016660},
                      DtCase{"Implode", FlowPattern::Implode, 0.0, 0.0016660},
                      DtCase{"Still", FlowPattern::Still, 0.0, 4.4444444},
                      DtCase{"StillDiffusing", FlowPattern::Still, 0.0001, 0.108401},
                      DtCase{"LeftToRightMaxDiffusion", FlowPattern::LeftToRight, 0.01,
                             0.00083318}),
    [](const auto& info) { return std::string(info.param.name); });

// Skips the test, from its SetUp, when this processor cannot run the given build.
void SkipUnlessAvailable(KernelPath path) {
  // GTEST_SKIP returns only from this helper, but it marks the test skipped, and googletest does
  // not run a test body after SetUp has skipped.
  if (!KernelPathAvailable(path))
    GTEST_SKIP() << "this processor cannot run the " << KernelPathName(path) << " build";
}

// Every pattern under both schemes, with and without diffusion, and each build of the loops.
using StepCombo = std::tuple<FlowPattern, int, double, KernelPath>;

// The tuple holds the pattern, scheme, diffusion and kernel path, in that order; Step sends every
// step through the chosen path.
class StepAllCombos : public ::testing::TestWithParam<StepCombo> {
 protected:
  void SetUp() override { SkipUnlessAvailable(Path()); }
  std::unique_ptr<FieldState> Prepared() {
    auto s = MakeStartedState();
    s->ApplyFlowPattern(std::get<0>(GetParam()));
    s->Diff = std::get<2>(GetParam());
    return s;
  }
  int Scheme() const { return std::get<1>(GetParam()); }
  KernelPath Path() const { return std::get<3>(GetParam()); }
  double Step(FieldState& s) const { return s.TimeStepWith(Scheme(), Path()); }
};

// Builds names such as a pattern name followed by _Upwind_Diffusing_ and the path's test name, so
// each of the combinations gets its own name.
std::string StepComboName(const ::testing::TestParamInfo<StepCombo>& info) {
  const auto& [pattern, scheme, diff, path] = info.param;
  return std::string(PatternName(pattern)) +
         (scheme == SchemeLaxWendroff ? "_LaxWendroff" : "_Upwind") +
         (diff > 0.0 ? "_Diffusing_" : "_") + KernelPathTestName(path);
}

TEST_P(StepAllCombos, ColdFieldStaysExactlyCold) {
  auto s = Prepared();
  for (int k = 0; k < 5; ++k) Step(*s);
  // The comparison is exact: a kernel that read uninitialised or neighbouring storage would show
  // up as any nonzero value.
  EXPECT_EQ(MaxAbsTemp(*s), 0.0);
}

// Every difference in a uniform field is exactly zero, so each rate is 0 and 0.7 + dt * 0 must
// give back 0.7 bit for bit, edges included.
TEST_P(StepAllCombos, UniformFieldStaysExactlyUniform) {
  auto s = Prepared();
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) s->Temp[i][j] = 0.7;
  for (int k = 0; k < 5; ++k) Step(*s);
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) ASSERT_EQ(s->Temp[i][j], 0.7);
}

TEST_P(StepAllCombos, EdgesNeverChangeAndSpareStorageStaysZero) {
  auto s = Prepared();
  FillRandom(*s, 7);
  const FieldGrid before = s->Temp;
  for (int k = 0; k < 20; ++k) Step(*s);
  for (int k = 0; k <= 150; ++k) {
    ASSERT_EQ(s->Temp[0][k], before[0][k]);
    ASSERT_EQ(s->Temp[150][k], before[150][k]);
    ASSERT_EQ(s->Temp[k][0], before[k][0]);
    ASSERT_EQ(s->Temp[k][150], before[k][150]);
    // Row and column 151 are storage beyond the grid; a kernel that wrote past column or row 150
    // would leave something other than zero there.
    ASSERT_EQ(s->Temp[151][k], 0.0);
    ASSERT_EQ(s->Temp[k][151], 0.0);
  }
}

// The fast step must agree with the formulas written out literally, rates included. A step
// that merged the two passes into one sweep, or mixed up a neighbour, would not.
TEST_P(StepAllCombos, AgreesWithTheLiteralFormulas) {
  auto fast = Prepared();
  FillRandom(*fast, 11);
  // The copy is taken after the random fill, so both states start from identical temperatures and
  // velocities.
  auto literal = std::make_unique<FieldState>(*fast);
  for (int k = 0; k < 3; ++k) {
    // The step lengths must agree exactly, not just nearly, at every one of the three steps.
    ASSERT_EQ(Step(*fast), LiteralTimeStep(*literal, Scheme()));
  }
  for (int i = 1; i < 150; ++i)
    for (int j = 1; j < 150; ++j) {
      ASSERT_NEAR(fast->Temp[i][j], literal->Temp[i][j], 1e-9) << i << "," << j;
      // The tolerance on the rates is relative to their size, plus an absolute 1e-9 for rates near
      // zero.
      ASSERT_NEAR(fast->TempRate[i][j], literal->TempRate[i][j],
                  1e-9 * (1.0 + std::fabs(literal->TempRate[i][j])));
    }
}

TEST_P(StepAllCombos, LeavesTheCallersFloatingPointEnvironmentAlone) {
  auto s = Prepared();
  FillRandom(*s, 3);
  std::feclearexcept(FE_ALL_EXCEPT);
  // The flag is set before the step and must still be set after it, so the step may not clear
  // flags the caller already holds.
  std::feraiseexcept(FE_INEXACT);
  Step(*s);
  EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO));
  // Subnormals still work outside the step.
  volatile double tiny = DBL_MIN;
  // DBL_MIN / 4 is subnormal; if the step left flush-to-zero on, the quotient would be 0. The
  // volatile stops the division from being folded at compile time.
  EXPECT_GT(tiny / 4.0, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Combos, StepAllCombos,
    ::testing::Combine(::testing::ValuesIn(kAllPatterns),
                       ::testing::Values(SchemeSimpleUpwind, SchemeLaxWendroff),
                       ::testing::Values(0.0, 0.0037), ::testing::ValuesIn(kAllKernelPaths)),
    StepComboName);

class UpwindRange : public ::testing::TestWithParam<std::tuple<FlowPattern, double>> {};

// With this step length each new upwind value is a weighted mean of old ones.
TEST_P(UpwindRange, NewValuesStayWithinTheOldRange) {
  // The range is taken over the whole field, edges included, and taken again before each of the
  // three steps.
  auto s = MakeStartedState();
  s->ApplyFlowPattern(std::get<0>(GetParam()));
  s->Diff = std::get<1>(GetParam());
  FillRandom(*s, 5, -0.2, 1.3);
  for (int step = 0; step < 3; ++step) {
    // Seeded from a real cell rather than 0, so a field lying wholly above or below zero gets its
    // true bounds.
    double lo = s->Temp[0][0], hi = lo;
    for (int i = 0; i <= 150; ++i)
      for (int j = 0; j <= 150; ++j) {
        lo = std::min(lo, s->Temp[i][j]);
        hi = std::max(hi, s->Temp[i][j]);
      }
    s->TimeStep(SchemeSimpleUpwind);
    for (int i = 1; i < 150; ++i)
      for (int j = 1; j < 150; ++j) {
        ASSERT_GE(s->Temp[i][j], lo - 1e-12) << i << "," << j;
        ASSERT_LE(s->Temp[i][j], hi + 1e-12) << i << "," << j;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, UpwindRange,
                         ::testing::Combine(::testing::ValuesIn(kAllPatterns),
                                            ::testing::Values(0.0, 0.0001, 0.0037, 0.01)));

TEST(TimeStep, UpwindCarriesAWarmColumnRight) {
  auto s = MakeStartedState();
  for (int i = 0; i <= 150; ++i) s->Temp[i][30] = 1.0;
  // LeftToRight has u = 1 and v = 0, so the Courant number is dt / DX = 0.0033308 * 150 = 0.49963.
  const double dt = s->TimeStep(SchemeSimpleUpwind);
  const double courant = dt / s->DX;
  EXPECT_NEAR(courant, 0.49963, 1e-5);
  for (int i = 1; i < 150; ++i) {
    ASSERT_NEAR(s->Temp[i][29], 0.0, 1e-15);
    // Upwind with u > 0 gives T30 = 1 - C(1 - 0) = 0.50037 and T31 = 0 - C(0 - 1) = 0.49963, while
    // column 29 sees only zeros upstream.
    ASSERT_NEAR(s->Temp[i][30], 1.0 - courant, 1e-12);
    ASSERT_NEAR(s->Temp[i][31], courant, 1e-12);
    ASSERT_NEAR(s->Temp[i][32], 0.0, 1e-15);
  }
  // The column keeps moving right.
  for (int k = 0; k < 20; ++k) s->TimeStep(SchemeSimpleUpwind);
  // After 21 steps in all, the column has moved about 21 * 0.49963 = 10.5 cells from 30, which the
  // window 38..42 brackets.
  int peak = 0;
  for (int j = 1; j < 150; ++j)
    if (s->Temp[75][j] > s->Temp[75][peak]) peak = j;
  EXPECT_GE(peak, 38);
  EXPECT_LE(peak, 42);
}

TEST(TimeStep, StillWithoutDiffusionNeverChangesTheField) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Still);
  s->DepositBlob(75, 75);
  const FieldGrid before = s->Temp;
  for (int k = 0; k < 10; ++k) {
    // With no flow and no diffusion every rate is zero and dt = DX^2 / 0.00001 = 4.4444; k % 2
    // alternates scheme numbers 0 and 1.
    EXPECT_NEAR(s->TimeStep(k % 2), 4.4444, 1e-4);
  }
  EXPECT_TRUE(s->Temp == before);
}

TEST(TimeStep, LeftEdgeBlobKeepsFeedingTheInterior) {
  auto s = MakeStartedState();
  s->DepositBlob(0, 75);
  for (int k = 0; k < 300; ++k) s->TimeStep(SchemeSimpleUpwind);
  // Column 0 is an edge, so the deposited cell is never written and keeps feeding warm values
  // inward. 300 steps at about half a cell each carry the front well past column 60.
  EXPECT_EQ(s->Temp[75][0], 1.0);
  EXPECT_GT(s->Temp[75][60], 0.9) << "warm fluid keeps entering from the edge";
}

// Alternating schemes on one state must match the literal step taking the same sequence, so a
// kernel that cached the scheme from an earlier call would fail.
TEST(TimeStep, SchemeIsReadAtEveryStep) {
  auto a = MakeStartedState();
  a->ApplyFlowPattern(FlowPattern::Swirl);
  FillRandom(*a, 21);
  auto b = std::make_unique<FieldState>(*a);
  a->TimeStep(SchemeSimpleUpwind);
  a->TimeStep(SchemeLaxWendroff);
  LiteralTimeStep(*b, SchemeSimpleUpwind);
  LiteralTimeStep(*b, SchemeLaxWendroff);
  for (int i = 1; i < 150; ++i)
    for (int j = 1; j < 150; ++j) ASSERT_NEAR(a->Temp[i][j], b->Temp[i][j], 1e-9);
}

// Lax-Wendroff is not bounded: a diagonal blob overshoots and grows for thousands of steps.
TEST(TimeStep, LaxWendroffGrowthUnderDiagonalFlow) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::DiagDown);
  s->DepositBlob(75, 75);
  const struct {
    int step;
    double maxAbs;
  } expected[] = {{1, 1.19}, {100, 1.85}, {200, 13.6}, {300, 221.0}};
  // done carries over between entries, so each target counts steps from the start, not from the
  // previous target.
  int done = 0;
  for (const auto& e : expected) {
    for (; done < e.step; ++done) s->TimeStep(SchemeLaxWendroff);
    EXPECT_NEAR(MaxAbsTemp(*s), e.maxAbs, e.maxAbs * 0.01) << "after " << e.step << " steps";
  }
}

// A field near the top of the double range overflows at once; the step must refuse it whole.
struct OverflowCase {
  const char* name;
  FlowPattern pattern;
  int scheme;
  double diff;
};

void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

// The five cases cover advection alone, diffusion alone, Lax-Wendroff with flow, Lax-Wendroff with
// neither flow nor diffusion, and Lax-Wendroff with both.
constexpr OverflowCase kOverflowCases[] = {
    {"UpwindAdvection", FlowPattern::LeftToRight, SchemeSimpleUpwind, 0.0},
    {"UpwindDiffusion", FlowPattern::Still, SchemeSimpleUpwind, 0.01},
    {"LaxWendroffSwirl", FlowPattern::Swirl, SchemeLaxWendroff, 0.0},
    {"LaxWendroffStill", FlowPattern::Still, SchemeLaxWendroff, 0.0},
    {"LaxWendroffWaveDiffusing", FlowPattern::Wave, SchemeLaxWendroff, 0.0037}};

using OverflowParam = std::tuple<OverflowCase, KernelPath>;

class StepOverflow : public ::testing::TestWithParam<OverflowParam> {
 protected:
  void SetUp() override { SkipUnlessAvailable(Path()); }
  KernelPath Path() const { return std::get<1>(GetParam()); }
};

TEST_P(StepOverflow, ThrowsAndLeavesTheFieldAsItWas) {
  const OverflowCase& c = std::get<0>(GetParam());
  auto s = MakeStartedState();
  s->ApplyFlowPattern(c.pattern);
  s->Diff = c.diff;
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) s->Temp[i][j] = ((i + j) % 2 ? 1.0 : -1.0) * 1.5e308;
  const FieldGrid before = s->Temp;
  EXPECT_THROW(s->TimeStepWith(c.scheme, Path()), StepOverflowError);
  EXPECT_TRUE(s->Temp == before);
  EXPECT_TRUE(AllTempFinite(*s));
  // Neither the overflow nor the invalid flag may remain set after the throw.
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_INVALID)) << "flags must not leak out";

  // Once the field is sane again, steps work normally.
  s->ResetFields();
  // The pattern is applied again after ResetFields, the same order the start-up values use.
  s->ApplyFlowPattern(c.pattern);
  s->DepositBlob(75, 75);
  EXPECT_NO_THROW(s->TimeStepWith(c.scheme, Path()));
  EXPECT_TRUE(AllTempFinite(*s));
}

INSTANTIATE_TEST_SUITE_P(Cases, StepOverflow,
                         ::testing::Combine(::testing::ValuesIn(kOverflowCases),
                                            ::testing::ValuesIn(kAllKernelPaths)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  KernelPathTestName(std::get<1>(info.param));
                         });

class StepOverflowEachPath : public ::testing::TestWithParam<KernelPath> {
 protected:
  void SetUp() override { SkipUnlessAvailable(GetParam()); }
};

TEST_P(StepOverflowEachPath, OverflowInTheUpdateAloneIsCaughtToo) {
  // Moderate rates on a field already at the edge of the range: only dt * rate + T overflows.
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Still);
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) s->Temp[i][j] = DBL_MAX;
  s->Temp[75][75] = DBL_MAX * 0.99;
  s->Temp[75][76] = DBL_MAX;
  s->Diff = 0.01;
  const FieldGrid before = s->Temp;
  EXPECT_THROW(s->TimeStepWith(SchemeSimpleUpwind, GetParam()), StepOverflowError);
  EXPECT_TRUE(s->Temp == before);
}

INSTANTIATE_TEST_SUITE_P(Paths, StepOverflowEachPath, ::testing::ValuesIn(kAllKernelPaths),
                         [](const auto& info) { return KernelPathTestName(info.param); });

TEST(TimeStep, LargeButFiniteFieldStepsWithoutComplaint) {
  auto s = MakeStartedState();
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) s->Temp[i][j] = 1e300 * (j % 3);
  EXPECT_NO_THROW(s->TimeStep(SchemeSimpleUpwind));
  EXPECT_TRUE(AllTempFinite(*s));
}

}  // namespace

namespace {

// After a Lax-Wendroff overflow the user is told to switch to Simple Upwind without diffusion;
// that advice must hold on the field the failed step left behind.
TEST(TimeStep, AFieldTooLargeForLaxWendroffStillStepsUnderUpwind) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::DiagDown);
  // Under Lax-Wendroff the second differences of a 1e305 blob, divided by DX^2, reach about 1e305
  // * 22500, past DBL_MAX. Upwind forms only first differences, about 1.5e307, and keeps values
  // within the old range, so its maximum stays at or below 1e305.
  s->BlobTemp = 1e305;
  s->DepositBlob(75, 75);
  const FieldGrid before = s->Temp;
  EXPECT_THROW(s->TimeStep(SchemeLaxWendroff), StepOverflowError);
  EXPECT_TRUE(s->Temp == before);
  for (int k = 0; k < 10; ++k) ASSERT_NO_THROW(s->TimeStep(SchemeSimpleUpwind));
  EXPECT_LE(MaxAbsTemp(*s), 1e305);
  EXPECT_TRUE(AllTempFinite(*s));
}

}  // namespace

namespace {

TEST(TimeStep, AStateWithNoCellsStepsToNothing) {
  // With NX = NY = 0 there is no interior to sweep, and DX = 0 makes the step length 0 rather than
  // a division by zero.
  auto s = std::make_unique<FieldState>();  // all zero: no cells, DX = 0
  double dt = -1.0;
  EXPECT_NO_THROW(dt = s->TimeStep(SchemeLaxWendroff));
  EXPECT_EQ(dt, 0.0);
}

}  // namespace
