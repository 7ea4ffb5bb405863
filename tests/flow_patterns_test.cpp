/*
 * Checks ApplyFlowPattern and the flow table. For each FlowPattern, VelX and VelY are written over
 * the used grid, MaxVelSq is set and the pattern's label is returned, while Temp and the spare
 * storage are left alone. Each case lists a few sample cells with their expected velocities,
 * compared within kTol. Further tests check that applying a pattern is repeatable and that
 * kFlowTable lists every flow in menu order. They also check that Explode and Implode are exact
 * negatives and that Wave's vertical component depends only on the column.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/flow_table.h"
#include "tests/sim_fixture.h"

struct CellVelocity {
  int i, j;
  double vx, vy;
};

struct PatternCase {
  const char* name;
  FlowPattern pattern;
  const char* label;
  double maxVelSq;
  std::vector<CellVelocity> cells;
};

// kTol absorbs rounding in values such as Swirl's -1/3 and the seven-digit Wave samples; exact
// values pass as well.
constexpr double kTol = 1e-6;

class FlowPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FlowPatternTest, WritesTheFormulasAndReturnsTheLabel) {
  const PatternCase& c = GetParam();
  auto s = MakeStartedState();
  // The deposit makes Temp non-zero, so the later comparison shows that the pattern left real
  // temperatures unchanged, not just zeros.
  s->DepositBlob(40, 40);
  const FieldGrid tempBefore = s->Temp;
  EXPECT_EQ(s->ApplyFlowPattern(c.pattern), c.label);
  EXPECT_NEAR(s->MaxVelSq, c.maxVelSq, kTol);
  for (const CellVelocity& cell : c.cells) {
    EXPECT_NEAR(s->VelX[cell.i][cell.j], cell.vx, kTol) << "VelX at " << cell.i << "," << cell.j;
    EXPECT_NEAR(s->VelY[cell.i][cell.j], cell.vy, kTol) << "VelY at " << cell.i << "," << cell.j;
  }
  EXPECT_TRUE(s->Temp == tempBefore) << "a pattern must not touch the temperature";
  // Storage beyond the used grid stays untouched.
  EXPECT_EQ(s->VelX[151][0], 0.0);
  EXPECT_EQ(s->VelY[0][151], 0.0);
}

// Whole grids are compared with ==, so a pattern whose result depended on earlier velocities, or
// that accumulated into them, would fail here.
TEST_P(FlowPatternTest, ApplyingTwiceGivesIdenticalGrids) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(GetParam().pattern);
  const FieldGrid vx = s->VelX;
  const FieldGrid vy = s->VelY;
  const double maxVelSq = s->MaxVelSq;
  s->ApplyFlowPattern(GetParam().pattern);
  EXPECT_TRUE(s->VelX == vx);
  EXPECT_TRUE(s->VelY == vy);
  EXPECT_EQ(s->MaxVelSq, maxVelSq);
}

// The one list of the flows, as users meet them: --flow's values, the menu's commands and the
// labels, in the menu's order.
TEST(FlowTable, NamesEachFlowForTheCommandLineTheMenuAndTheLabel) {
  const struct {
    FlowPattern pattern;
    const char* option;
    const char* menu;
    const char* label;
  } expected[] = {{FlowPattern::LeftToRight, "left-to-right", "LeftToRight", "Left To Right"},
                  {FlowPattern::DiagDown, "diag-down", "DiagDown", "Diagonal"},
                  {FlowPattern::Explode, "explode", "Explode", "Explode"},
                  {FlowPattern::Swirl, "swirl", "Swirl", "Swirl"},
                  {FlowPattern::Still, "still", "Still", "Still"},
                  {FlowPattern::Implode, "implode", "Implode", "Implode"},
                  {FlowPattern::Wave, "wave", "Wave", "Wave"}};
  // The sizes are checked first so the loop never indexes expected past its end.
  ASSERT_EQ(kFlowTable.size(), std::size(expected));
  for (std::size_t k = 0; k < kFlowTable.size(); ++k) {
    const FlowEntry& e = kFlowTable[k];
    EXPECT_EQ(e.pattern, expected[k].pattern) << k;
    EXPECT_EQ(e.option, expected[k].option) << k;
    EXPECT_EQ(e.menu, expected[k].menu) << k;
    EXPECT_EQ(e.label, expected[k].label) << k;
    // Comparing addresses requires FlowEntryOf to return the table's own entry for each pattern.
    EXPECT_EQ(&FlowEntryOf(e.pattern), &e) << k;
  }
}

// Explode's VelX is (j - 75) / 75 and its VelY is (i - 75) / 75. Cell 30,150 therefore gets VelX 1
// and VelY (30 - 75) / 75 = -0.6. Swirl's VelX is (i - 75) / 75 and its VelY is -(j - 75) / 75, so
// cell 0,100 gets VelY -25/75 = -1/3. Wave keeps VelX at 1; its MaxVelSq and VelY samples are
// given to seven digits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FlowPatternTest,
    ::testing::Values(
        PatternCase{"LeftToRight",
                    FlowPattern::LeftToRight,
                    "Left To Right",
                    1.0,
                    {{0, 0, 1.0, 0.0}, {75, 75, 1.0, 0.0}, {150, 150, 1.0, 0.0}}},
        PatternCase{"DiagDown",
                    FlowPattern::DiagDown,
                    "Diagonal",
                    2.0,
                    {{0, 0, 1.0, 1.0}, {150, 0, 1.0, 1.0}}},
        PatternCase{"Explode",
                    FlowPattern::Explode,
                    "Explode",
                    2.0,
                    {{0, 0, -1.0, -1.0},
                     {75, 75, 0.0, 0.0},
                     {0, 150, 1.0, -1.0},
                     {150, 150, 1.0, 1.0},
                     {30, 150, 1.0, -0.6}}},
        PatternCase{"Swirl",
                    FlowPattern::Swirl,
                    "Swirl",
                    2.0,
                    {{0, 0, -1.0, 1.0}, {0, 100, -1.0, -1.0 / 3}, {150, 75, 1.0, 0.0}}},
        PatternCase{
            "Still", FlowPattern::Still, "Still", 0.0, {{0, 0, 0.0, 0.0}, {150, 150, 0.0, 0.0}}},
        PatternCase{"Implode",
                    FlowPattern::Implode,
                    "Implode",
                    2.0,
                    {{0, 0, 1.0, 1.0}, {75, 75, 0.0, 0.0}, {150, 150, -1.0, -1.0}}},
        PatternCase{"Wave",
                    FlowPattern::Wave,
                    "Wave",
                    1.99999937,
                    {{0, 0, 1.0, 0.0},
                     {42, 15, 1.0, 0.9999997},
                     {99, 45, 1.0, -0.999997},
                     {150, 150, 1.0, 0.0079632}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Exact equality, not kTol, is used here. Explode's VelX must be exactly 1 in the last column of
// every row, and Implode must be its exact negation everywhere.
TEST(FlowPatterns, RadialPatternsAreExactMirrorsAndCoverEveryRow) {
  auto explode = MakeStartedState();
  auto implode = MakeStartedState();
  explode->ApplyFlowPattern(FlowPattern::Explode);
  implode->ApplyFlowPattern(FlowPattern::Implode);
  for (int i = 0; i <= 150; ++i) {
    EXPECT_EQ(explode->VelX[i][150], 1.0);
    for (int j = 0; j <= 150; ++j) {
      ASSERT_EQ(implode->VelX[i][j], -explode->VelX[i][j]);
      ASSERT_EQ(implode->VelY[i][j], -explode->VelY[i][j]);
    }
  }
}

// Every row must repeat row 0's VelY exactly, so Wave varies only across columns.
TEST(FlowPatterns, WaveMeanderDoesNotDependOnTheRow) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Wave);
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) ASSERT_EQ(s->VelY[i][j], s->VelY[0][j]);
}
