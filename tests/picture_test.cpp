// The Qt-free picture code on its own: the pixel layout and known lines, each line's pixels as
// Qt's raster painter draws them (the display tests compare the two at length).
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "picture/line_drawer.h"
#include "picture/pixel_buffer.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr std::uint32_t kInk = 0xFF123456;

Pixels LinePixels(int x0, int y0, int x1, int y1) {
  PixelBuffer picture(151, 151);
  DrawLine(picture.View(), x0, y0, x1, y1, kInk);
  Pixels drawn;
  for (int y = 0; y < 151; ++y)
    for (int x = 0; x < 151; ++x) {
      const std::uint32_t px = picture.At(x, y);
      if (px == kInk)
        drawn.insert({x, y});
      else
        EXPECT_EQ(px, kOpaqueBlack) << x << "," << y;
    }
  return drawn;
}

TEST(PixelBuffer, RowsArePackedWordsOfOpaqueRedGreenBlue) {
  EXPECT_EQ(ArgbOf(clBlue), 0xFF0000FFu);
  EXPECT_EQ(ArgbOf(clRed), 0xFFFF0000u);
  EXPECT_EQ(ArgbOf(clTeal), 0xFF008080u);
  PixelBuffer picture(7, 5, 0xFF010203u);
  EXPECT_EQ(picture.BytesPerLine(), 28);
  picture.View().Put(6, 4, kInk);
  picture.View().Put(7, 4, 0);   // past the right edge: left out
  picture.View().Put(-1, 0, 0);  // before the left edge
  EXPECT_EQ(picture.Data()[4 * 7 + 6], kInk);
  EXPECT_EQ(picture.At(6, 4), kInk);
  for (int i = 0; i < 7 * 5 - 1; ++i) ASSERT_EQ(picture.Data()[i], 0xFF010203u) << i;
}

TEST(LineDrawer, KnownLines) {
  const struct {
    int x0, y0, x1, y1;
    Pixels pixels;
  } cases[] = {
      {7, 9, 7, 9, {{7, 9}}},
      {3, 4, 8, 4, {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}}},
      {8, 4, 3, 4, {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}}},
      {5, 2, 5, 6, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      // A slope of -0.1 leaves its first row at once; one of +0.1 only at its last pixel.
      {0,
       10,
       10,
       9,
       {{0, 10}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {10, 9}}},
      {0,
       9,
       10,
       10,
       {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {10, 10}}},
      {2, 0, 4, 7, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 7}}},
      {140,
       148,
       100000,
       148,
       {{140, 148},
        {141, 148},
        {142, 148},
        {143, 148},
        {144, 148},
        {145, 148},
        {146, 148},
        {147, 148},
        {148, 148},
        {149, 148},
        {150, 148}}},
      {150, 150, 151, 151, {{150, 150}}},
      {-5, -5, -1, -1, {}},
      {200, 20, 149, 22, {{150, 21}, {149, 22}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinePixels(c.x0, c.y0, c.x1, c.y1), c.pixels)
        << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

// Clipped far off: the line's pixels are those of its part over the picture.
TEST(LineDrawer, LinesFarOffAreClippedToTheirPartOverThePicture) {
  Pixels diagonal;
  for (int k = 0; k <= 148; ++k) diagonal.insert({k, k + 2});
  EXPECT_EQ(LinePixels(-100000, -99998, 100000, 100002), diagonal);
  Pixels antidiagonal;
  for (int k = 0; k <= 150; ++k) antidiagonal.insert({150 - k, k});
  EXPECT_EQ(LinePixels(0, 150, 150, 0), antidiagonal);
  EXPECT_EQ(LinePixels(-100000, 160, 100000, 160), Pixels{});
  EXPECT_EQ(LinePixels(INT_MIN, INT_MIN, INT_MAX, INT_MIN), Pixels{});
}

}  // namespace
