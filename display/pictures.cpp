// Painting the main window's two pictures: the field with its arrows and slice lines, and the
// temperature scale.
#include "display/pictures.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cpu/upper_state.h"
#include "slices/slice_table.h"

QColor ToQColor(TColor colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QImage CreatePicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(ToQColor(clBlack));
  return picture;
}

void PaintTemperature(QImage& picture, const FieldState& state) {
  ClearUpperVectorState();
  const int rows = std::min(picture.height(), state.GridSide());
  const int cols = std::min(picture.width(), state.GridSide());
  uchar* const bits = picture.bits();
  const qsizetype stride = picture.bytesPerLine();
  for (int i = 0; i < rows; ++i) {
    auto* __restrict line = reinterpret_cast<std::uint32_t*>(bits + i * stride);
    const double* __restrict temp = state.Temp[i].data();
    for (int j = 0; j < cols; ++j) {
      const double t = temp[j];
      const double m = t >= 1.0 ? 1.0 : t;
      const double c = m > 0.0 ? m : 0.0;
      const auto red = static_cast<std::uint32_t>(static_cast<int>(255.0 * c));
      line[j] = 0xFF000000u | (red << 16);
    }
  }
}

void BeginLinePainter(QPainter& painter, QImage& picture) {
  painter.begin(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void PaintArrows(QPainter& painter, const FieldState& state) {
  QVarLengthArray<QLine, 64> lines;
  for (int y = 0; y < state.NY + 1; y += ArrowSpacing) {
    for (int x = 0; x < state.NX + 1; x += ArrowSpacing) {
      const int x1 = static_cast<int>(x + ArrowScale * state.VelX[y][x]);
      const int y1 = static_cast<int>(y + ArrowScale * state.VelY[y][x]);
      lines.append(QLine(x, y, x1, y1));
    }
  }
  painter.setPen(QPen(ToQColor(clWhite), 0));
  painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void DrawSliceLine(const SliceRecord& slice, QPainter& painter) {
  painter.setPen(QPen(ToQColor(SlotColour(slice.SliceNo)), 0));
  painter.drawLine(slice.X0, slice.Y0, slice.X1, slice.Y1);
}

void PaintScale(QImage& scale) {
  const int height = scale.height();
  for (int i = 0; i < height; ++i) {
    auto* line = reinterpret_cast<std::uint32_t*>(scale.scanLine(i));
    const auto red = static_cast<std::uint32_t>(i * 255 / height);
    for (int j = 0; j < scale.width(); ++j) line[j] = (line[j] & 0xFF00FFFFu) | (red << 16);
  }
}
