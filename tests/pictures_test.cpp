#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "display/pictures.h"
#include "slices/slice_table.h"
#include "tests/recording_series.h"
#include "tests/sim_fixture.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage FieldPicture(const FieldState& s) {
  QImage picture = CreatePicture(s.NX + 1, s.NX + 1);
  PaintTemperature(picture, s);
  QPainter painter;
  BeginLinePainter(painter, picture);
  PaintArrows(painter, s);
  painter.end();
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

TEST(Pictures, ComposingTwiceGivesTheSamePicture) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(FlowPattern::Swirl);
  FillRandom(*s, 9, -0.5, 1.5);
  EXPECT_EQ(FieldPicture(*s), FieldPicture(*s));
}

struct FakeSliceWindow {
  SliceRecord record;
  const SliceRecord& Record() const { return record; }
};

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
  QPainter painter;
  BeginLinePainter(painter, p);
  std::vector<int> refilled;
  PaintSlices(painter, table, [&](FakeSliceWindow& w) { refilled.push_back(w.record.SliceNo); });
  painter.end();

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

TEST(Pictures, ScaleRunsFromBlackToRed251) {
  QImage scale = CreatePicture(89, 65);
  PaintScale(scale);
  for (int x = 0; x < 89; ++x) {
    EXPECT_EQ(scale.pixel(x, 0), qRgb(0, 0, 0));
    EXPECT_EQ(scale.pixel(x, 32), qRgb(32 * 255 / 65, 0, 0));
    EXPECT_EQ(scale.pixel(x, 64), qRgb(251, 0, 0));
  }
  EXPECT_EQ(32 * 255 / 65, 125);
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
