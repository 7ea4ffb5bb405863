// The two pictures of the main window as QImages: the field picture (one pixel per cell,
// temperature from black to red, white flow arrows, coloured slice lines), composed by the
// Qt-free picture code straight into the image's pixels, and the temperature scale.
#pragma once

#include <QColor>
#include <QImage>
#include <utility>

#include "picture/compose_field.h"
#include "picture/pixel_buffer.h"
#include "sim/field_state.h"
#include "slices/colours.h"

QColor ToQColor(TColor colour);

// A 32-bit picture (bytes blue, green, red, unused) of the given size, filled black.
QImage CreatePicture(int width, int height);

// The pixels of a picture made by CreatePicture (Format_RGB32), to draw into with no copy.
PixelView ViewOf(QImage& picture);

// Writes every pixel's red from its cell's temperature, clamped to 0..1: trunc(255 t).
void PaintTemperature(QImage& picture, const FieldState& state);

// The scale: each row's red is trunc(row * 255 / height), black at the top.
void PaintScale(QImage& scale);

// The whole field picture as the field view shows it (see picture/compose_field.h).
template <typename Table, typename Refill>
void ComposeFieldPicture(QImage& picture, const FieldState& state, const Table& table,
                         Refill&& refill) {
  ComposeFieldPicture(ViewOf(picture), state, table, std::forward<Refill>(refill));
}
