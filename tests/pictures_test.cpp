#include <gtest/gtest.h>

#include <vector>

#include "display/pictures.h"
#include "slices/slice_table.h"
#include "tests/recording_series.h"
#include "tests/sim_fixture.h"
#include "tests/support/fake_slice_window.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// Composes the temperature and the arrows into `picture`, as FormPaint does into FieldBitmap,
// with the line of `slice` over them when one is given.
void ComposeInto(QImage& picture, const FieldState& s, const SliceRecord* slice = nullptr) {
  PaintTemperature(picture, s);
  const PixelView view = ViewOf(picture);
  PaintArrows(view, s);
  if (slice != nullptr) DrawSliceLine(*slice, view);
}

QImage FieldPicture(const FieldState& s) {
  QImage picture = CreatePicture(s.NX + 1, s.NX + 1);
  ComposeInto(picture, s);
  return picture;
}

bool OnLatticeRow(int y) {
  return y % ArrowSpacing == 0;
}

TEST(Pictures, CreatedPicturesAreBlackRgb32) {
  const QImage p = CreatePicture(151, 151);
  EXPECT_EQ(p.format(), QImage::Format_RGB32);
  EXPECT_EQ(p.size(), QSize(151, 151));
  for (int y = 0; y < 151; ++y)
    for (int x = 0; x < 151; ++x) ASSERT_EQ(qRgb(0, 0, 0), p.pixel(x, y));
}

TEST(Pictures, PixelBytesAreBlueGreenRed) {
  auto s = MakeStartedState();
  s->Temp[3][4] = 0.5;
  QImage p = CreatePicture(151, 151);
  PaintTemperature(p, *s);
  const uchar* px = p.constScanLine(3) + 4 * 4;
  EXPECT_EQ(px[0], 0);    // blue
  EXPECT_EQ(px[1], 0);    // green
  EXPECT_EQ(px[2], 127);  // red
}

TEST(Pictures, TemperatureColourMapping) {
  const std::pair<double, int> cases[] = {{0.5, 127}, {0.999, 254}, {1.0, 255}, {2.0, 255},
                                          {-3.0, 0},  {0.0, 0},     {1e-9, 0},  {0.004, 1}};
  auto s = MakeStartedState();
  for (std::size_t k = 0; k < std::size(cases); ++k) s->Temp[80][k] = cases[k].first;
  QImage p = CreatePicture(151, 151);
  PaintTemperature(p, *s);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const QRgb px = p.pixel(static_cast<int>(k), 80);
    EXPECT_EQ(qRed(px), cases[k].second) << "t = " << cases[k].first;
    EXPECT_EQ(qGreen(px), 0);
    EXPECT_EQ(qBlue(px), 0);
  }
}

TEST(Pictures, LeftToRightArrowsRunTenPixelsRight) {
  auto s = MakeStartedState();
  const QImage p = FieldPicture(*s);
  int starts = 0;
  for (int y = 0; y <= 150; y += ArrowSpacing)
    for (int x = 0; x <= 150; x += ArrowSpacing) {
      ++starts;
      for (int k = 0; k < 10 && x + k <= 150; ++k)
        ASSERT_EQ(p.pixel(x + k, y), kWhite) << "arrow at " << x << "," << y << " pixel " << k;
    }
  EXPECT_EQ(starts, 49);
  // Everything else is black, but for the arrows' last pixel, which is the painter's business.
  for (int y = 0; y <= 150; ++y)
    for (int x = 0; x <= 150; ++x) {
      const bool onArrow = OnLatticeRow(y) && x % ArrowSpacing <= 10;
      if (!onArrow) {
        ASSERT_EQ(p.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
      }
    }
}

TEST(Pictures, StillFlowArrowsHaveNoLength) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Still);
  const QImage p = FieldPicture(*s);
  for (int y = 0; y <= 150; ++y)
    for (int x = 0; x <= 150; ++x) {
      const bool latticePoint = OnLatticeRow(y) && x % ArrowSpacing == 0;
      if (!latticePoint) {
        ASSERT_EQ(p.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
      }
    }
}

// Each arrow runs from its lattice cell (x, y) toward (x + 10 VelX[y][x], y + 10 VelY[y][x]).
// Under Swirl the fluid turns: left along the top, down on the left, right along the bottom
// and up on the right, the corners leaning between; under DiagDown it runs right and down.
TEST(Pictures, ArrowsPointTheWayTheFlowRuns) {
  const struct {
    FlowPattern pattern;
    int x, y;    // the lattice cell
    int dx, dy;  // the arrow's way: -1, 0 or 1 in each direction
  } cases[] = {
      {FlowPattern::Swirl, 75, 25, -1, 0},   {FlowPattern::Swirl, 25, 75, 0, 1},
      {FlowPattern::Swirl, 75, 125, 1, 0},   {FlowPattern::Swirl, 125, 75, 0, -1},
      {FlowPattern::Swirl, 25, 25, -1, 1},   {FlowPattern::Swirl, 25, 125, 1, 1},
      {FlowPattern::Swirl, 125, 125, 1, -1}, {FlowPattern::Swirl, 125, 25, -1, -1},
      {FlowPattern::DiagDown, 75, 75, 1, 1}, {FlowPattern::DiagDown, 25, 125, 1, 1},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    auto s = MakeStartedState();
    s->ApplyFlowPattern(c.pattern);
    const QImage p = FieldPicture(*s);
    // Lattice cells are 25 apart and arrows at most 10 long: within 9 pixels of a lattice cell
    // every white pixel belongs to its own arrow.
    int along = 0;
    for (int v = -9; v <= 9; ++v)
      for (int u = -9; u <= 9; ++u) {
        if ((u == 0 && v == 0) || p.pixel(c.x + u, c.y + v) != kWhite) continue;
        const bool onItsWay =
            (sign(u) == 0 || sign(u) == c.dx) && (sign(v) == 0 || sign(v) == c.dy);
        EXPECT_TRUE(onItsWay) << "arrow at " << c.x << "," << c.y << " has a pixel at offset " << u
                              << "," << v;
        along += onItsWay;
      }
    EXPECT_GE(along, 5) << "arrow at " << c.x << "," << c.y;
    // A slanted line's pixels are the painter's business; a straight or diagonal one's are not.
    if (c.dx == 0 || c.dy == 0 || c.pattern == FlowPattern::DiagDown) {
      EXPECT_EQ(p.pixel(c.x + 5 * c.dx, c.y + 5 * c.dy), kWhite) << c.x << "," << c.y;
    }
  }
}

// FormPaint composes into the same FieldBitmap at every tick: nothing of the previous picture
// (a warm field, other arrows, a slice line) may show through the next one, and composing the
// same state twice gives the same picture.
TEST(Pictures, ComposingIntoAUsedPictureLeavesNothingOfTheOldOne) {
  auto warm = MakeStartedState();
  warm->ApplyFlowPattern(FlowPattern::Swirl);
  FillRandom(*warm, 9, -0.5, 1.5);
  auto cold = MakeStartedState();
  cold->ApplyFlowPattern(FlowPattern::Still);
  const SliceRecord slice{0, 10, 150, 140, 2};

  QImage reused = CreatePicture(151, 151);
  ComposeInto(reused, *warm, &slice);
  ComposeInto(reused, *cold);
  EXPECT_EQ(reused, FieldPicture(*cold));

  ComposeInto(reused, *warm);
  const QImage first = reused.copy();
  ComposeInto(reused, *warm);
  EXPECT_EQ(reused, first);
  EXPECT_EQ(reused, FieldPicture(*warm));
}

TEST(Pictures, OnlyOccupiedSlotsAreDrawnAndRefilledInSlotOrder) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Still);
  SliceTable<FakeSliceWindow> table;
  FakeSliceWindow w2{{10, 60, 100, 60, 2}};
  FakeSliceWindow w0{{10, 40, 100, 40, 0}};
  table.Occupy(2, &w2);
  table.Occupy(0, &w0);
  table.Finish();

  QImage p = FieldPicture(*s);
  std::vector<int> refilled;
  PaintSlices(ViewOf(p), table, [&](FakeSliceWindow& w) { refilled.push_back(w.record.SliceNo); });

  EXPECT_EQ(refilled, (std::vector<int>{0, 2}));
  for (int x = 10; x < 100; ++x) {
    ASSERT_EQ(p.pixel(x, 40), ToQColor(clBlue).rgb()) << x;
    ASSERT_EQ(p.pixel(x, 60), ToQColor(clPurple).rgb()) << x;
  }
  int coloured = 0;
  for (int y = 0; y <= 150; ++y)
    for (int x = 0; x <= 150; ++x) {
      const QRgb px = p.pixel(x, y);
      coloured += px != qRgb(0, 0, 0) && px != kWhite;
    }
  EXPECT_GE(coloured, 180);
  EXPECT_LE(coloured, 182) << "exactly the two slice lines";
}

// Each row's red is trunc(row * 255 / 65) across the whole width; green and blue are left as
// they were.
TEST(Pictures, ScaleRunsFromBlackToRed251AndLeavesGreenAndBlue) {
  const std::pair<int, int> rowRed[] = {{0, 0}, {1, 3}, {13, 51}, {32, 125}, {63, 247}, {64, 251}};
  QImage black = CreatePicture(89, 65);
  QImage tinted = CreatePicture(89, 65);
  tinted.fill(qRgb(200, 40, 80));
  PaintScale(black);
  PaintScale(tinted);
  for (const auto& [row, red] : rowRed)
    for (int x = 0; x < 89; ++x) {
      ASSERT_EQ(black.pixel(x, row), qRgb(red, 0, 0)) << "row " << row << ", column " << x;
      ASSERT_EQ(tinted.pixel(x, row), qRgb(red, 40, 80)) << "row " << row << ", column " << x;
    }
}

}  // namespace

#include "display/axis_ticks.h"

namespace {

TEST(AxisTicks, RoundStepsWithAtMostSixIntervals) {
  const std::pair<long long, double> cases[] = {{1, 1},    {6, 1},     {7, 2},       {12, 2},
                                                {13, 5},   {30, 5},    {31, 10},     {150, 50},
                                                {151, 50}, {560, 100}, {4925, 1000}, {0, 1}};
  for (const auto& [n, step] : cases) EXPECT_EQ(SampleTickInterval(n), step) << "n = " << n;
}

}  // namespace
