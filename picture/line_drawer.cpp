// The line drawer. Its rules, found by drawing lines with Qt's raster painter and comparing:
//
// - Equal ends draw the one pixel they name.
// - Otherwise the line is first clipped roughly, in doubles, to the box from -1 to width + 1
//   across and -1 to height + 1 down: first along x, then along y, each end that lies beyond a
//   side slid back onto it along the line as clipped so far. A line wholly at or beyond a side
//   draws nothing.
// - The clipped ends are then taken in 1/64 of a pixel, truncated toward zero. The line runs
//   along its major axis (x when the two extents are equal), from the lower end up, and covers
//   the whole pixels from the one holding its first end to the one holding its last: each cap
//   reaches half a pixel beyond its end.
// - The minor coordinate is kept in 1/65536 of a pixel and steps by the slope, the ratio of the
//   extents truncated toward zero, from pixel to pixel; each pixel takes its floor. At the first
//   pixel it is the first end's, moved back half a step, then on by the slope over the way from
//   the cap's start (half a pixel before the first end) to the first pixel's leading edge, or to
//   its middle when the slope is positive.
// - Pixels outside the picture are left out.
#include "picture/line_drawer.h"

#include <cstdint>
#include <utility>

namespace {

// Sub-pixel units: ends in 1/64 of a pixel, the minor coordinate and the slope in 1/65536.
constexpr int kEndShift = 6;
constexpr int kHalfPixel = 1 << (kEndShift - 1);
constexpr int kMinorShift = 16;

// The end of a line in doubles while it is clipped.
struct Point {
  double x;
  double y;
};

// Slides `end` along the line toward `other` until its u coordinate is `limit`; v follows.
// U and V pick the axis: the same member pointers for both ends.
void SlideTo(Point& end, const Point& other, double limit, double Point::* u, double Point::* v) {
  end.*v += (other.*v - end.*v) / (other.*u - end.*u) * (limit - end.*u);
  end.*u = limit;
}

// Clips both ends along one axis to [lo, hi]; false when nothing of the line is left.
bool ClipAxis(Point& a, Point& b, double lo, double hi, double Point::* u, double Point::* v) {
  if (a.*u < lo) {
    if (b.*u <= lo) return false;
    SlideTo(a, b, lo, u, v);
  } else if (a.*u > hi) {
    if (b.*u >= hi) return false;
    SlideTo(a, b, hi, u, v);
  }
  if (b.*u < lo) {
    SlideTo(b, a, lo, u, v);
  } else if (b.*u > hi) {
    SlideTo(b, a, hi, u, v);
  }
  return true;
}

int ToSubPixel(double v) {
  return static_cast<int>(v * (1 << kEndShift));
}

// The slope in 1/65536, truncated toward zero; |minor| <= |major|, major != 0.
int Slope(int minor, int major) {
  return static_cast<int>(std::int64_t{minor} * (1 << kMinorShift) / major);
}

// Walks the line from (a0, b0) to (a1, b1), a along the major axis, b along the minor one, all in
// 1/64 of a pixel; `put(a, b)` writes the pixel at major a, minor b.
template <typename Put>
void Walk(int a0, int b0, int a1, int b1, Put put) {
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int slope = Slope(b1 - b0, a1 - a0);
  // The caps: half a pixel before the first end and after the last, each rounded to a pixel's
  // edge; the pixels run from `first` up to `stop`, not included.
  const int start = a0 - kHalfPixel;
  const int end = a1 + kHalfPixel;
  const int first = (start + kHalfPixel) >> kEndShift;
  const int stop = (end + kHalfPixel) >> kEndShift;
  int minor = b0 * (1 << (kMinorShift - kEndShift)) - (slope >> 1);
  const int toEdge = first * (1 << kEndShift) + (slope > 0 ? kHalfPixel : 0) - start;
  minor += (toEdge * slope) >> kEndShift;
  for (int a = first; a < stop; ++a) {
    put(a, minor >> kMinorShift);
    minor += slope;
  }
}

}  // namespace

void DrawLine(PixelView picture, int x0, int y0, int x1, int y1, std::uint32_t argb) {
  if (x0 == x1 && y0 == y1) {
    picture.Put(x0, y0, argb);
    return;
  }
  Point a{static_cast<double>(x0), static_cast<double>(y0)};
  Point b{static_cast<double>(x1), static_cast<double>(y1)};
  if (!ClipAxis(a, b, -1.0, picture.width + 1.0, &Point::x, &Point::y) ||
      !ClipAxis(a, b, -1.0, picture.height + 1.0, &Point::y, &Point::x))
    return;
  const int ax = ToSubPixel(a.x);
  const int ay = ToSubPixel(a.y);
  const int bx = ToSubPixel(b.x);
  const int by = ToSubPixel(b.y);
  const int dx = bx > ax ? bx - ax : ax - bx;
  const int dy = by > ay ? by - ay : ay - by;
  // Ends clipped onto one point of the box's edge: it lies outside the picture.
  if (dx == 0 && dy == 0) return;
  if (dx >= dy) {
    Walk(ax, ay, bx, by, [&](int x, int y) { picture.Put(x, y, argb); });
  } else {
    Walk(ay, ax, by, bx, [&](int y, int x) { picture.Put(x, y, argb); });
  }
}
