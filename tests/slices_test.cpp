/*
 * Unit tests for slot colours, the blank SliceRecord, SliceTable's slot bookkeeping and
 * FillSlice's sampling. SliceTable is driven with fake windows: FirstFree picks the lowest empty
 * slot, Occupy fills a slot and makes it the one being drawn, Finish ends the drawing, and Release
 * frees the slot. FillSlice cases run on a field coded by position, record every sample in a
 * RecordingSeries and decode each sample back to its cell to compare against the expected path.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/recording_series.h"
#include "tests/sim_fixture.h"
#include "tests/support/fake_slice_window.h"

namespace {

// Slots 0 to 3 have fixed colours, and any other number, above or below, gets teal.
TEST(SlotColour, EachSlotHasItsColourAndAnyOtherIsTeal) {
  const std::pair<int, TColor> expected[] = {{0, clBlue},   {1, clGreen}, {2, clPurple},
                                             {3, clYellow}, {4, clTeal},  {-1, clTeal}};
  for (const auto& [slot, colour] : expected) EXPECT_EQ(SlotColour(slot), colour) << slot;
  // Blue sits in the high byte of the colour value, and RedOf, GreenOf and BlueOf read single
  // channels, each 0x80 for purple and green.
  EXPECT_EQ(clBlue, 0xFF0000u);
  EXPECT_EQ(RedOf(clPurple), 0x80);
  EXPECT_EQ(BlueOf(clPurple), 0x80);
  EXPECT_EQ(GreenOf(clGreen), 0x80);
}

TEST(SliceRecord, IsAllZeroWhenMade) {
  const SliceRecord r;
  // The OR is zero only if all five fields are zero.
  EXPECT_EQ(r.X0 | r.Y0 | r.X1 | r.Y1 | r.SliceNo, 0);
}

TEST(SliceTable, FirstFitOccupyFinishAndRelease) {
  SliceTable<FakeSliceWindow> table;
  // The extra fake is the window that takes back a freed slot.
  FakeSliceWindow w[NSlices + 1];
  EXPECT_EQ(table.ActiveSlice(), -1);
  EXPECT_EQ(table.Active(), nullptr);
  for (int k = 0; k < NSlices; ++k) {
    const int slot = table.FirstFree();
    ASSERT_EQ(slot, k);
    table.Occupy(slot, &w[k]);
    EXPECT_EQ(table.ActiveSlice(), k);
    EXPECT_EQ(table.Active(), &w[k]);
    // Occupy makes the slot the one being drawn until Finish ends it.
    table.Finish();
    EXPECT_EQ(table.ActiveSlice(), -1);
  }
  // With every slot taken, FirstFree returns NoSlice.
  EXPECT_EQ(table.FirstFree(), SliceTable<FakeSliceWindow>::NoSlice);

  table.Release(2);
  table.Release(1);
  EXPECT_TRUE(table.IsEmpty(1));
  // Slots 2 and 1 were freed in that order, yet FirstFree returns the lowest, 1, and then 2 once 1
  // is taken.
  EXPECT_EQ(table.FirstFree(), 1) << "the lowest freed slot is reused first";
  table.Occupy(1, &w[NSlices]);
  EXPECT_EQ(table.At(1), &w[NSlices]);
  EXPECT_EQ(table.FirstFree(), 2);
}

TEST(SliceTable, ReleasingTheSliceBeingDrawnEndsTheDrawing) {
  SliceTable<FakeSliceWindow> table;
  FakeSliceWindow w;
  // No Finish follows, so slot 0 is still being drawn when it is released.
  table.Occupy(0, &w);
  table.Release(0);
  EXPECT_EQ(table.ActiveSlice(), -1);
  EXPECT_TRUE(table.IsEmpty(0));
}

// A slot number from no slot (a window's SliceNo gone wrong) frees nothing and ends no drawing.
TEST(SliceTable, ReleasingASlotThatDoesNotExistChangesNothing) {
  SliceTable<FakeSliceWindow> table;
  FakeSliceWindow w[NSlices];
  // Without Finish, each Occupy moves the drawing to its slot, so it ends on slot 3.
  for (int k = 0; k < NSlices; ++k) table.Occupy(k, &w[k]);  // slot 3 is being drawn
  // Out-of-range numbers on both sides must leave every slot and the drawing untouched.
  for (int slot : {NSlices, 7, -1, -100}) {
    table.Release(slot);
    for (int k = 0; k < NSlices; ++k) ASSERT_EQ(table.At(k), &w[k]) << "release " << slot;
    ASSERT_EQ(table.ActiveSlice(), NSlices - 1) << "release " << slot;
  }
}

// The slice being drawn changes only through Occupy, Finish and Release: nothing can assign it.
template <typename Table>
concept ActiveSliceAssignable = requires(Table t) { t.ActiveSlice = 0; };
// t.ActiveSlice = 0 is ill-formed for SliceTable, so the drawn slot can only change through its
// methods.
static_assert(!ActiveSliceAssignable<SliceTable<FakeSliceWindow>>);

// A field whose every used cell holds row * 1000 + column, so a sample tells where it was read.
std::unique_ptr<FieldState> CodedField() {
  // Unlike the helper elsewhere, this codes a fixed 151 by 151 block, rows and columns 0 to 150.
  auto s = MakeStartedState();
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) s->Temp[i][j] = i * 1000 + j;
  return s;
}

// The defaulted equality lets whole paths be compared as vectors.
struct Cell {
  int col, row;
  bool operator==(const Cell&) const = default;
};

// count cells from (col, row), stepping by (dcol, drow) each time.
std::vector<Cell> Line(int col, int row, int dcol, int drow, int count) {
  std::vector<Cell> cells;
  for (int k = 0; k < count; ++k) cells.push_back({col + k * dcol, row + k * drow});
  return cells;
}

struct FillCase {
  const char* name;
  SliceRecord slice;
  std::vector<Cell> cells;
};

class FillSliceTest : public ::testing::TestWithParam<FillCase> {};

// Every point carries an empty label and the default point colour, and the decoded cells must
// match the case's path exactly, including repeats at clamped ends.
TEST_P(FillSliceTest, VisitsTheExpectedCells) {
  const FillCase& c = GetParam();
  auto s = CodedField();
  RecordingSeries series;
  FillSlice(c.slice, *s, series);
  std::vector<Cell> visited;
  for (const auto& p : series.points) {
    visited.push_back({static_cast<int>(p.value) % 1000, static_cast<int>(p.value) / 1000});
    EXPECT_EQ(p.label, "");
    EXPECT_EQ(p.colour, clDefaultPointColour);
  }
  EXPECT_EQ(visited, c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillSliceTest,
    ::testing::Values(
        FillCase{"Horizontal", {10, 20, 20, 20, 0}, Line(10, 20, 1, 0, 11)},
        FillCase{"Steep",
                 {0, 0, 3, 7, 0},
                 {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {3, 7}}},
        FillCase{"Reversed", {20, 5, 10, 5, 0}, Line(20, 5, -1, 0, 11)},
        FillCase{"TruncatesTowardZero",
                 {10, 0, 7, 7, 0},
                 {{10, 0}, {10, 1}, {10, 2}, {9, 3}, {9, 4}, {8, 5}, {8, 6}, {7, 7}}},
        FillCase{"Vertical", {60, 150, 60, 140, 0}, Line(60, 150, 0, -1, 11)},
        FillCase{"NoLength", {40, 30, 40, 30, 0}, {{40, 30}}},
        FillCase{"NoLengthOffGrid", {-5, 900, -5, 900, 0}, {{0, 150}}},
        FillCase{"EndPastRightEdge",
                 {145, 75, 153, 75, 0},
                 {{145, 75},
                  {146, 75},
                  {147, 75},
                  {148, 75},
                  {149, 75},
                  {150, 75},
                  {150, 75},
                  {150, 75},
                  {150, 75}}},
        FillCase{"StartAboveAndLeft", {-2, -2, 1, 1, 0}, {{0, 0}, {0, 0}, {0, 0}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// n = max(|-3000 - 75|, |5000 - 75|) = 4925 steps, so 4926 points. The end is clamped to column 0,
// row 150, coded as 150000.
TEST(FillSlice, FarOffTheViewStaysOnTheGrid) {
  auto s = CodedField();
  RecordingSeries series;
  FillSlice({75, 75, -3000, 5000, 0}, *s, series);
  ASSERT_EQ(series.points.size(), 4926u);  // n = |5000 - 75|
  for (const auto& p : series.points) {
    const int col = static_cast<int>(p.value) % 1000;
    const int row = static_cast<int>(p.value) / 1000;
    ASSERT_TRUE(col >= 0 && col <= 150 && row >= 0 && row <= 150);
  }
  EXPECT_EQ(series.points.back().value, 150 * 1000 + 0);
}

// Each fill clears the series first, so filling twice gives the same point count and two clears.
TEST(FillSlice, RefillReplacesRatherThanAppends) {
  auto s = CodedField();
  RecordingSeries series;
  const SliceRecord slice{10, 20, 20, 20, 1};
  FillSlice(slice, *s, series);
  const auto first = series.points.size();
  FillSlice(slice, *s, series);
  EXPECT_EQ(series.points.size(), first);
  EXPECT_EQ(series.clears, 2);
}

// Along the warm row all 151 samples are 1.0. Down column 70 from row 0 to 100, only the sample at
// index 20, on row 20, is warm.
TEST(FillSlice, WarmRowShowsAlongAndAcross) {
  auto s = MakeStartedState();
  for (int j = 0; j <= 150; ++j) s->Temp[20][j] = 1.0;
  RecordingSeries along;
  FillSlice({0, 20, 150, 20, 0}, *s, along);
  ASSERT_EQ(along.points.size(), 151u);
  for (const auto& p : along.points) EXPECT_EQ(p.value, 1.0);

  RecordingSeries across;
  FillSlice({70, 0, 70, 100, 0}, *s, across);
  int warm = 0;
  for (const auto& p : across.points) warm += p.value == 1.0;
  EXPECT_EQ(warm, 1);
  EXPECT_EQ(across.points[20].value, 1.0);
}

}  // namespace
