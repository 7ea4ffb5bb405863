// A picture that owns its pixels.
#include "picture/pixel_buffer.h"

#include <algorithm>

// Negative sizes become 0, giving an empty buffer; the pixel count is multiplied in size_t so that
// a large width times height cannot overflow int.
PixelBuffer::PixelBuffer(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void PixelBuffer::Fill(std::uint32_t argb) {
  std::fill(pixels_.begin(), pixels_.end(), argb);
}

PixelView PixelBuffer::View() {
  // The stride equals the width because the rows are packed with no padding.
  return PixelView{pixels_.data(), width_, height_, width_};
}
