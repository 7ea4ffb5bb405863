// The cells a slice samples, the table text made of its samples, and the suggested file names.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "slices/slice_text.h"
#include "tests/recording_series.h"
#include "tests/sim_fixture.h"

namespace {

// The cells FillSlice reads, recovered from a field whose every value names its cell.
std::vector<SampledCell> CellsFillSliceReads(const SliceRecord& slice) {
  // Every cell from row 0 to NY and column 0 to NX holds row * 1000 + column, so each value
  // FillSlice records decodes back to the cell it read. This only works while NX stays below 1000.
  auto s = MakeStartedState();
  for (int i = 0; i <= s->NY; ++i)
    for (int j = 0; j <= s->NX; ++j) s->Temp[i][j] = i * 1000 + j;
  RecordingSeries series;
  FillSlice(slice, *s, series);
  std::vector<SampledCell> cells;
  for (const auto& p : series.points) {
    // The coded values are whole numbers no larger than about 150150, so a double holds them
    // exactly and the cast loses nothing. v % 1000 gives back the column and v / 1000 the row.
    const int v = static_cast<int>(p.value);
    cells.push_back({v % 1000, v / 1000});
  }
  return cells;
}

// The ten slices cover sloped, steep, reversed, horizontal and zero-length lines, and ends far off
// the 150 by 150 grid on every side. SampledCells must give exactly the cells FillSlice reads, in
// the same order.
TEST(SampledCells, AreTheCellsFillSliceReads) {
  const SliceRecord slices[] = {
      {10, 0, 7, 7, 0},    {0, 0, 3, 7, 0},          {20, 5, 10, 5, 0},     {10, 20, 20, 20, 0},
      {33, 33, 33, 33, 0}, {140, 140, -400, 700, 0}, {-30, 75, 200, 60, 0}, {0, 150, 150, 0, 0},
      {149, 3, 2, 148, 0}, {-5, -5, -5, -5, 0}};
  for (const SliceRecord& r : slices) {
    const std::vector<SampledCell> cells = SampledCells(r, 150, 150);
    // The message prints both end points, so a failure names the slice that went wrong.
    EXPECT_EQ(cells, CellsFillSliceReads(r)) << r.X0 << "," << r.Y0 << " " << r.X1 << "," << r.Y1;
  }
}

TEST(SampledCells, TruncateTowardZeroAndClampOntoTheGrid) {
  std::vector<int> columns;
  // From (10, 0) to (7, 7) there are 7 steps and 8 cells. The column offset -3k/7 is cut toward
  // zero. At k = 3 that is -9/7, giving -1 and column 9, and at k = 2 it is -6/7, giving 0 and
  // column 10.
  for (const SampledCell& c : SampledCells({10, 0, 7, 7, 0}, 150, 150)) columns.push_back(c.column);
  EXPECT_EQ(columns, (std::vector<int>{10, 10, 10, 9, 9, 8, 8, 7}));

  // The step count is the larger span, max(|-400 - 140|, |700 - 140|) = 560, so there are 561
  // cells. The far end (-400, 700) is pulled onto the grid as (0, 150).
  const std::vector<SampledCell> far = SampledCells({140, 140, -400, 700, 0}, 150, 150);
  ASSERT_EQ(far.size(), 561u);
  EXPECT_EQ(far.front(), (SampledCell{140, 140}));
  EXPECT_EQ(far.back(), (SampledCell{0, 150}));
  for (const SampledCell& c : far) {
    ASSERT_TRUE(c.column >= 0 && c.column <= 150);
    ASSERT_TRUE(c.row >= 0 && c.row <= 150);
  }
  // A slice whose two ends coincide still yields one cell.
  EXPECT_EQ(SampledCells({5, 6, 5, 6, 0}, 150, 150), (std::vector<SampledCell>{{5, 6}}));
}

// A locale with a decimal comma, to show that the text does not follow it.
struct CommaPoint : std::numpunct<char> {
  // A decimal comma and a dot for thousands, grouped by three digits. A formatter that followed
  // the global locale would write "0,25" or "1.234.567".
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(ExactRealText, ReadsBackAsTheSameDoubleInAnyLocale) {
  // std::locale::global returns the locale it replaces. The EXPECT_ checks never return early, so
  // the restore at the end of the test always runs.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},
               {1.0, "1"},
               {0.25, "0.25"},
               {0.1, "0.1"},
               {0.1 + 0.2, "0.30000000000000004"},
               {1.0 / 3.0, "0.3333333333333333"},
               {1e-05, "1e-05"},
               {1234567.0, "1234567"},
               {-0.05, "-0.05"}};
  // The expected texts are the shortest ones that read back as the same double. That is why 0.1 +
  // 0.2 needs 17 significant digits and 1e-05 comes out in exponent form.
  for (const auto& c : cases) EXPECT_EQ(ExactRealText(c.value), c.text);
  // Neighbours of 1 and 0.1, the smallest normal and subnormal doubles, and the largest double are
  // checked by reading them back rather than against fixed text.
  const double hard[] = {
      std::nextafter(1.0, 2.0), DBL_MIN, DBL_TRUE_MIN, DBL_MAX, -1.1, 0.7071067811865476,
      std::nextafter(0.1, 0.0)};
  for (const double v : hard) {
    const std::string text = ExactRealText(v);
    double back = 0.0;
    // from_chars does not use the locale. If parsing fails, back stays 0.0, so the comparison
    // fails for every non-zero value in the list.
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << text;
  }
  std::locale::global(previous);
}

// The text std::to_chars gives without a format.
std::string ToCharsText(double value) {
  // 64 characters is more than any double needs in its shortest form.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The longest text, written where exactly ExactRealTextMax characters are free (AddressSanitizer
// sees a write past them), and appended to a longer text.
TEST(ExactRealText, FitsTheRoomItNames) {
  for (const double v :
       {-2.2250738585072014e-308, -1.7976931348623157e+308, -0.0, -0.30000000000000004}) {
    // The heap block is exactly ExactRealTextMax bytes, so any write past the room falls outside
    // the allocation.
    const auto room = std::make_unique<char[]>(ExactRealTextMax);
    char* const end = WriteExactRealText(room.get(), v);
    EXPECT_EQ(std::string(room.get(), static_cast<std::size_t>(end - room.get())), ToCharsText(v));
    // The "x," prefix checks that appending leaves the existing text in place.
    std::string text = "x,";
    AppendExactRealText(text, v);
    EXPECT_EQ(text, "x," + ToCharsText(v));
  }
  EXPECT_EQ(ToCharsText(-2.2250738585072014e-308).size(), std::size_t{ExactRealTextMax});
}

TEST(SliceTableText, HeaderThenOneLinePerSampleWithTheGivenSeparator) {
  // Each sample pairs a cell (column, row) with a temperature. The first field of each line is the
  // sample's position in the list, counted from 0.
  const std::vector<SliceSample> samples = {{{10, 0}, 0.5}, {{10, 1}, 1.0 / 3.0}, {{9, 2}, 0.0}};
  EXPECT_EQ(SliceTableText(samples, ','),
            "sample,column,row,temperature\n"
            "0,10,0,0.5\n"
            "1,10,1,0.3333333333333333\n"
            "2,9,2,0\n");
  EXPECT_EQ(SliceTableText(samples, '\t'),
            "sample\tcolumn\trow\ttemperature\n"
            "0\t10\t0\t0.5\n"
            "1\t10\t1\t0.3333333333333333\n"
            "2\t9\t2\t0\n");
  // An empty list still gives the header line with its newline.
  EXPECT_EQ(SliceTableText({}, ','), "sample,column,row,temperature\n");
}

TEST(SuggestedSliceFileName, NamesTheSlotAndTheTimeInHundredths) {
  const struct {
    int slot;
    double time;
    const char* extension;
    const char* name;
  } cases[] = {{0, 12.345, "csv", "slice-0-t12.34.csv"},
               {3, 0.0, "png", "slice-3-t0.00.png"},
               {1, 7.999, "csv", "slice-1-t7.99.csv"},
               {2, 0.05, "png", "slice-2-t0.05.png"},
               {0, 1234.5, "csv", "slice-0-t1234.50.csv"}};
  for (const auto& c : cases)
    EXPECT_EQ(SuggestedSliceFileName(c.slot, c.time, c.extension), c.name);
}

}  // namespace
