// The field picture magnified without smoothing, and packed as the raw RGB frames ffmpeg reads.
#include "batch/picture_scale.h"

#include <algorithm>
#include <cstring>

void MagnifyPicture(const QImage& picture, int scale, QImage& magnified) {
  const int w = picture.width() * scale;
  const int h = picture.height() * scale;
  if (magnified.width() != w || magnified.height() != h ||
      magnified.format() != QImage::Format_RGB32)
    magnified = QImage(w, h, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    auto* first = reinterpret_cast<QRgb*>(magnified.scanLine(y * scale));
    for (int x = 0; x < picture.width(); ++x) std::fill_n(first + x * scale, scale, in[x]);
    // The other rows of the square are copies of its first.
    for (int k = 1; k < scale; ++k)
      std::memcpy(magnified.scanLine(y * scale + k), first, sizeof(QRgb) * w);
  }
}

void FrameRgb24(const QImage& picture, int scale, int width, int height, std::string& frame) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  frame.assign(row * static_cast<std::size_t>(height), '\0');
  const int w = std::min(picture.width() * scale, width);
  for (int y = 0; y < picture.height() && y * scale < height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    char* first = frame.data() + row * static_cast<std::size_t>(y * scale);
    for (int x = 0; x < w; ++x) {
      const QRgb c = in[x / scale];
      first[3 * x] = static_cast<char>(qRed(c));
      first[3 * x + 1] = static_cast<char>(qGreen(c));
      first[3 * x + 2] = static_cast<char>(qBlue(c));
    }
    for (int k = 1; k < scale && y * scale + k < height; ++k)
      std::memcpy(first + row * static_cast<std::size_t>(k), first,
                  static_cast<std::size_t>(w) * 3);
  }
}
