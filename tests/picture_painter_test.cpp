// The Qt-free field picture against Qt's raster painter, pixel for pixel. The painter's side is
// the field picture as it was composed with QPainter: a setPixel per cell, then the arrows and the
// slices' lines with a cosmetic, solid, aliased pen. Every arrow of every flow, thousands of
// seeded slice lines (ends inside, on the edges and corners, just off, far off, of any int,
// equal; level, upright, diagonal, steep and shallow), each alone and several over the arrows.
#include <gtest/gtest.h>

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QVector>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/compose_field.h"
#include "picture/line_drawer.h"
#include "picture/pixel_buffer.h"
#include "slices/slice_table.h"
#include "tests/sim_fixture.h"

namespace {

constexpr int kSide = 151;

QColor PenColour(TColor colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QImage BlackImage() {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 0));
  return picture;
}

void BeginPen(QPainter& painter, QImage& picture, TColor colour) {
  painter.begin(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(PenColour(colour), 0));
}

QImage PainterLine(const SliceRecord& line) {
  QImage picture = BlackImage();
  QPainter painter;
  BeginPen(painter, picture, SlotColour(line.SliceNo));
  painter.drawLine(line.X0, line.Y0, line.X1, line.Y1);
  painter.end();
  return picture;
}

// The field picture with QPainter: temperatures, the arrows in one drawLines, then each slice.
QImage PainterPicture(const FieldState& s, const std::vector<SliceRecord>& slices) {
  QImage picture = BlackImage();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const double c = std::max(0.0, std::min(1.0, s.Temp[i][j]));
      picture.setPixel(j, i, qRgb(static_cast<int>(255 * c), 0, 0));
    }
  QVector<QLine> arrows;
  for (int y = 0; y < s.NY + 1; y += 25)
    for (int x = 0; x < s.NX + 1; x += 25)
      arrows.append(QLine(x, y, static_cast<int>(x + 10 * s.VelX[y][x]),
                          static_cast<int>(y + 10 * s.VelY[y][x])));
  QPainter painter;
  BeginPen(painter, picture, clWhite);
  painter.drawLines(arrows);
  for (const SliceRecord& slice : slices) {
    painter.setPen(QPen(PenColour(SlotColour(slice.SliceNo)), 0));
    painter.drawLine(slice.X0, slice.Y0, slice.X1, slice.Y1);
  }
  painter.end();
  return picture;
}

// Empty when both pictures are the same; otherwise where they differ, with the Qt in use.
std::string Difference(const QImage& painter, const PixelBuffer& ours) {
  bool same = true;
  for (int y = 0; y < kSide && same; ++y)
    same = std::memcmp(painter.constScanLine(y), ours.Data() + y * kSide, kSide * 4) == 0;
  if (same) return {};
  int count = 0;
  std::ostringstream first;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t want = painter.pixel(x, y);
      const std::uint32_t got = ours.At(x, y);
      if (want != got && count++ == 0)
        first << std::hex << "first at " << std::dec << x << "," << y << ": QPainter " << std::hex
              << want << ", ours " << got;
    }
  std::ostringstream out;
  out << count << " pixels differ under Qt " << qVersion() << ", " << first.str();
  return out.str();
}

std::string Ends(const SliceRecord& l) {
  std::ostringstream out;
  out << "line " << l.X0 << "," << l.Y0 << " to " << l.X1 << "," << l.Y1;
  return out.str();
}

// A coordinate of a slice's end: inside, on or next to an edge, just off, far off, or any int.
class EndPicker {
 public:
  explicit EndPicker(unsigned seed) : gen_(seed) {}
  int Coordinate() {
    switch (Below(7)) {
      case 0:
        return Below(kSide);
      case 1:
        return Pick({0, 1, 149, 150});
      case 2:
        return Pick({-3, -2, -1, 151, 152, 153});
      case 3:
        return Below(200001) - 100000;
      case 4:
        return Below(1001) - 425;
      case 5:
        return Pick({INT_MIN, INT_MAX, -100000, 100000, static_cast<int>(gen_())});
      default:
        return Below(161) - 5;
    }
  }
  // The k-th of a run of lines: every fourth is free; the others level, upright, diagonal or of
  // zero length.
  SliceRecord Line(int k) {
    SliceRecord l{Coordinate(), Coordinate(), Coordinate(), Coordinate(), Below(NSlices)};
    switch (k % 8) {
      case 1:
        l.Y1 = l.Y0;
        break;
      case 2:
        l.X1 = l.X0;
        break;
      case 3:
        l.X1 = l.X0, l.Y1 = l.Y0;
        break;
      case 4: {
        const int d = Below(321) - 160;
        l.X1 = l.X0 / 2 + d, l.Y1 = l.Y0 / 2 + (Below(2) ? d : -d);
        l.X0 /= 2, l.Y0 /= 2;
        break;
      }
      case 5:  // steep
        l.X1 = Near(l.X0);
        break;
      case 6:  // shallow
        l.Y1 = Near(l.Y0);
        break;
      default:
        break;
    }
    return l;
  }

 private:
  int Below(int n) { return static_cast<int>(gen_() % static_cast<unsigned>(n)); }
  // Within 3 of v, toward zero where v is at an int's limit.
  int Near(int v) {
    const int d = Below(4);
    return v > 0 ? v - d : v + d;
  }
  int Pick(std::initializer_list<int> values) { return values.begin()[Below(values.size())]; }
  std::mt19937 gen_;
};

TEST(PictureAgainstPainter, EachRandomSliceLineAlone) {
  EndPicker pick(20240611);
  int failures = 0;
  for (int k = 0; k < 20000 && failures < 5; ++k) {
    const SliceRecord line = pick.Line(k);
    PixelBuffer ours(kSide, kSide);
    DrawSliceLine(line, ours.View());
    const std::string diff = Difference(PainterLine(line), ours);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << Ends(line) << ": " << diff;
    }
  }
}

// Every line between two points of a grid of ends: corners, edges, next to them on both sides,
// the middle and far off.
TEST(PictureAgainstPainter, EveryLineBetweenEdgeAndCornerPoints) {
  const int values[] = {-100000, -2, -1, 0, 1, 75, 149, 150, 151, 152, 100000};
  std::vector<std::pair<int, int>> points;
  for (int x : values)
    for (int y : values) points.push_back({x, y});
  int failures = 0;
  for (const auto& [x0, y0] : points)
    for (const auto& [x1, y1] : points) {
      const SliceRecord line{x0, y0, x1, y1, 1};
      PixelBuffer ours(kSide, kSide);
      DrawSliceLine(line, ours.View());
      const std::string diff = Difference(PainterLine(line), ours);
      if (!diff.empty() && failures++ < 5) ADD_FAILURE() << Ends(line) << ": " << diff;
    }
  EXPECT_EQ(failures, 0);
}

class FlowPictures : public ::testing::TestWithParam<FlowPattern> {};

// Every arrow alone, then the whole picture over a cold field and over a field of random
// temperatures below, within and above 0..1.
TEST_P(FlowPictures, EveryArrowAndTheWholePicture) {
  auto s = MakeStartedState();
  s->ApplyFlowPattern(GetParam());
  for (int y = 0; y <= s->NY; y += ArrowSpacing)
    for (int x = 0; x <= s->NX; x += ArrowSpacing) {
      const SliceRecord arrow{x, y, static_cast<int>(x + ArrowScale * s->VelX[y][x]),
                              static_cast<int>(y + ArrowScale * s->VelY[y][x]), 0};
      PixelBuffer ours(kSide, kSide);
      DrawLine(ours.View(), arrow.X0, arrow.Y0, arrow.X1, arrow.Y1, ArgbOf(SlotColour(0)));
      EXPECT_EQ(Difference(PainterLine(arrow), ours), "") << "arrow " << Ends(arrow);
    }
  for (unsigned seed : {0u, 5u, 6u}) {
    if (seed != 0) FillRandom(*s, seed, -0.5, 1.5);
    PixelBuffer ours(kSide, kSide);
    ComposeFieldPicture(ours.View(), *s, std::vector<SliceRecord>{});
    EXPECT_EQ(Difference(PainterPicture(*s, {}), ours), "") << "field seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFlows, FlowPictures, ::testing::ValuesIn(kAllPatterns),
                         [](const auto& info) { return std::string(PatternName(info.param)); });

// Up to four random slices over the arrows of a random flow and field, in slot order.
TEST(PictureAgainstPainter, SeveralSlicesOverTheArrows) {
  EndPicker pick(77);
  std::mt19937 gen(78);
  auto s = MakeStartedState();
  int failures = 0;
  for (int k = 0; k < 300 && failures < 5; ++k) {
    if (k % 30 == 0) {
      s->ApplyFlowPattern(kAllPatterns[(k / 30) % std::size(kAllPatterns)]);
      FillRandom(*s, static_cast<unsigned>(k), -0.5, 1.5);
    }
    std::vector<SliceRecord> slices;
    const int count = 1 + static_cast<int>(gen() % NSlices);
    for (int slot = 0; slot < count; ++slot) {
      SliceRecord line = pick.Line(static_cast<int>(gen()));
      line.SliceNo = slot;
      slices.push_back(line);
    }
    PixelBuffer ours(kSide, kSide);
    ComposeFieldPicture(ours.View(), *s, slices);
    const std::string diff = Difference(PainterPicture(*s, slices), ours);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << "picture " << k << ", first " << Ends(slices[0]) << ": " << diff;
    }
  }
}

// A QImage wraps the buffer's pixels as they are, with no copy.
TEST(PictureAgainstPainter, AQImageWrapsTheBufferAsItIs) {
  const SliceRecord line{3, 140, 120, 7, 3};
  PixelBuffer ours(kSide, kSide);
  DrawSliceLine(line, ours.View());
  ours.View().Put(150, 150, ArgbOf(clTeal));
  const QImage wrapped(reinterpret_cast<const uchar*>(ours.Data()), kSide, kSide,
                       ours.BytesPerLine(), QImage::Format_RGB32);
  EXPECT_EQ(wrapped.constBits(), reinterpret_cast<const uchar*>(ours.Data()));
  EXPECT_EQ(wrapped.pixel(150, 150), qRgb(0, 128, 128));
  EXPECT_EQ(wrapped.pixel(3, 140), qRgb(255, 255, 0));
  EXPECT_EQ(Difference(PainterLine(line), ours).find("1 pixels differ"), 0u)
      << "the line is the painter's; the teal corner is the one pixel more";
}

}  // namespace
