// The two pictures of the main window: the field picture (one pixel per cell, temperature from
// black to red, white flow arrows, coloured slice lines) and the temperature scale.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include "sim/field_state.h"
#include "slices/colours.h"
#include "slices/slice_record.h"
#include "slices/slice_table.h"

// Spacing of the lattice of cells that carry a flow arrow, and an arrow's length at speed 1.
constexpr int ArrowSpacing = 25;
constexpr double ArrowScale = 10.0;

QColor ToQColor(TColor colour);

// A 32-bit picture (bytes blue, green, red, unused) of the given size, filled black.
QImage CreatePicture(int width, int height);

// Writes every pixel's red from its cell's temperature, clamped to 0..1: trunc(255 t).
void PaintTemperature(QImage& picture, const FieldState& state);

// Begins a painter on a picture for one-pixel, solid, aliased lines.
void BeginLinePainter(QPainter& painter, QImage& picture);

// White lines from every lattice cell (x, y) to (x + 10 VelX, y + 10 VelY).
void PaintArrows(QPainter& painter, const FieldState& state);

// The slice's line from (X0, Y0) to (X1, Y1) in its slot's colour.
void DrawSliceLine(const SliceRecord& slice, QPainter& painter);

// The scale: each row's red is trunc(row * 255 / height), black at the top.
void PaintScale(QImage& scale);

// Draws the line of every occupied slot, in slot order, and hands its window to `refill` right
// after. Window must offer Record().
template <typename Table, typename Refill>
void PaintSlices(QPainter& painter, const Table& table, Refill&& refill) {
  for (int k = 0; k < NSlices; ++k) {
    if (auto* window = table.At(k)) {
      DrawSliceLine(window->Record(), painter);
      refill(*window);
    }
  }
}

// The whole field picture as the field view shows it: the temperature, the flow arrows, then the
// line of every occupied slot of `table` in slot order, each slot's window handed to `refill`
// right after its line.
template <typename Table, typename Refill>
void ComposeFieldPicture(QImage& picture, const FieldState& state, const Table& table,
                         Refill&& refill) {
  PaintTemperature(picture, state);
  QPainter painter;
  BeginLinePainter(painter, picture);
  PaintArrows(painter, state);
  PaintSlices(painter, table, refill);
  painter.end();
}
