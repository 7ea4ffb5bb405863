// The main window's two pictures as QImages: the field drawn by the Qt-free picture code into
// the image's own pixels, and the temperature scale.
#include "display/pictures.h"

#include <cstdint>

#include "picture/temperature_pass.h"

QColor ToQColor(TColor colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QImage CreatePicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(ToQColor(clBlack));
  return picture;
}

PixelView ViewOf(QImage& picture) {
  Q_ASSERT(picture.format() == QImage::Format_RGB32);
  // bits() detaches a shared image first, so the drawing reaches this picture only.
  return PixelView{reinterpret_cast<std::uint32_t*>(picture.bits()), picture.width(),
                   picture.height(), picture.bytesPerLine() / 4};
}

void PaintTemperature(QImage& picture, const FieldState& state) {
  PaintTemperature(ViewOf(picture), state);
}

void PaintScale(QImage& scale) {
  const int height = scale.height();
  for (int i = 0; i < height; ++i) {
    auto* line = reinterpret_cast<std::uint32_t*>(scale.scanLine(i));
    const auto red = static_cast<std::uint32_t>(i * 255 / height);
    for (int j = 0; j < scale.width(); ++j) line[j] = (line[j] & 0xFF00FFFFu) | (red << 16);
  }
}
