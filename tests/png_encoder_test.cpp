// The batch runs' PNG writer, with no application object, as a batch run has none: every
// picture reads back through Qt's own PNG reader with the same colours, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <string>

#include "batch/field_picture.h"
#include "batch/png_encoder.h"
#include "scenario/scenario_args.h"

namespace {

QImage Decoded(const std::string& png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                          "PNG");
}

// The picture's colours with the alpha made opaque, as a PNG without alpha keeps them.
QImage OpaqueColours(const QImage& picture) {
  QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
    for (int x = 0; x < rgb.width(); ++x) line[x] |= 0xFF000000u;
  }
  return rgb;
}

QImage RandomPicture(int width, int height, QImage::Format format, unsigned seed) {
  QImage picture(width, height, QImage::Format_ARGB32);
  std::mt19937 gen(seed);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = gen();
  }
  return picture.convertToFormat(format);
}

// A field picture as a batch run draws it: temperatures, arrows and two slice lines.
QImage FieldPicture() {
  const auto parsed = ParseScenarioArgs({"--batch", "--steps", "1", "--flow", "swirl", "--deposit",
                                         "40,75", "--deposit", "150,0", "--slice", "0,75,150,75",
                                         "--slice", "10,140,140,10"});
  ScenarioRun run;
  PlayScenario(std::get<ParsedArgs>(parsed).scenario, ScenarioFields{}, run);
  for (int k = 0; k < 50; ++k) StepRun(run);
  return FieldPictureOf(run);
}

TEST(PngEncoder, EveryPictureReadsBackWithTheSameColours) {
  const struct {
    const char* what;
    QImage picture;
  } cases[] = {
      {"a field picture", FieldPicture()},
      {"random colours", RandomPicture(151, 151, QImage::Format_RGB32, 1)},
      {"one pixel", RandomPicture(1, 1, QImage::Format_RGB32, 2)},
      {"a wide strip", RandomPicture(1000, 2, QImage::Format_RGB32, 3)},
      {"a tall strip", RandomPicture(2, 700, QImage::Format_RGB32, 4)},
      {"colours with alpha, which is dropped", RandomPicture(40, 30, QImage::Format_ARGB32, 5)},
      {"another format", RandomPicture(33, 17, QImage::Format_RGB888, 6)},
  };
  PngEncoder encoder;  // one for all, as a run keeps it
  for (const auto& c : cases) {
    const QImage back = Decoded(encoder.Encode(c.picture));
    ASSERT_FALSE(back.isNull()) << c.what << ": not a PNG Qt reads";
    EXPECT_EQ(back.size(), c.picture.size()) << c.what;
    EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == OpaqueColours(c.picture)) << c.what;
  }
}

TEST(PngEncoder, AKeptEncoderWritesEachPictureAsAFreshOneDoes) {
  const QImage a = FieldPicture(), b = RandomPicture(151, 151, QImage::Format_RGB32, 7);
  PngEncoder kept;
  const std::string first = kept.Encode(a);
  kept.Encode(b);
  EXPECT_EQ(kept.Encode(a), first);
  PngEncoder fresh;
  EXPECT_EQ(fresh.Encode(a), first);
}

TEST(PngEncoder, AnEmptyPictureGivesNothing) {
  PngEncoder encoder;
  EXPECT_TRUE(encoder.Encode(QImage()).empty());
}

}  // namespace
