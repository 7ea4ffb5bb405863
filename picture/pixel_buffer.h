// A picture's pixels as 32-bit words 0xAARRGGBB, rows top to bottom: the layout of QImage's
// RGB32 format (bytes blue, green, red, 0xFF in memory order), so a QImage can wrap either form
// with no copy. A view draws into memory someone else owns; a buffer owns its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "slices/colours.h"

// The opaque pixel of a colour.
constexpr std::uint32_t ArgbOf(TColor colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(RedOf(colour)) << 16 |
         static_cast<std::uint32_t>(GreenOf(colour)) << 8 |
         static_cast<std::uint32_t>(BlueOf(colour));
}

constexpr std::uint32_t kOpaqueBlack = ArgbOf(clBlack);

// Pixels owned elsewhere: `stride` pixels from the start of a row to the start of the next.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;

  std::uint32_t* Row(int y) const { return pixels + y * stride; }
  // Writes one pixel; one outside the picture is left out.
  void Put(int x, int y, std::uint32_t argb) const {
    if (x >= 0 && x < width && y >= 0 && y < height) Row(y)[x] = argb;
  }
};

// A picture that owns its pixels, rows packed with no padding, filled when made.
class PixelBuffer {
 public:
  PixelBuffer(int width, int height, std::uint32_t fill = kOpaqueBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::ptrdiff_t BytesPerLine() const { return std::ptrdiff_t{width_} * 4; }
  std::uint32_t* Data() { return pixels_.data(); }
  const std::uint32_t* Data() const { return pixels_.data(); }
  std::uint32_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Fill(std::uint32_t argb);
  PixelView View();

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};
