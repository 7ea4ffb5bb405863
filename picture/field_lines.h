// The lines over the field picture: a white arrow from each lattice cell along its flow, and
// each open slice's line in its slot's colour.
#pragma once

#include "picture/pixel_buffer.h"
#include "sim/field_state.h"
#include "slices/slice_record.h"
#include "slices/slice_table.h"

// Spacing of the lattice of cells that carry a flow arrow, and an arrow's length at speed 1.
constexpr int ArrowSpacing = 25;
constexpr double ArrowScale = 10.0;

// White lines from every lattice cell (x, y) to (int)(x + 10 VelX), (int)(y + 10 VelY), row by
// row.
void PaintArrows(PixelView picture, const FieldState& state);

// The slice's line from (X0, Y0) to (X1, Y1) in its slot's colour.
void DrawSliceLine(const SliceRecord& slice, PixelView picture);

// Draws the line of every occupied slot, in slot order, and hands its window to `refill` right
// after. Window must offer Record().
template <typename Table, typename Refill>
void PaintSlices(PixelView picture, const Table& table, Refill&& refill) {
  for (int k = 0; k < NSlices; ++k) {
    if (auto* window = table.At(k)) {
      DrawSliceLine(window->Record(), picture);
      refill(*window);
    }
  }
}
