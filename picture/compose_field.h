// The whole field picture as the field view shows it: the temperature, the flow arrows, then the
// slices' lines in slot order.
#pragma once

#include <utility>
#include <vector>

#include "picture/field_lines.h"
#include "picture/pixel_buffer.h"
#include "picture/temperature_pass.h"
#include "sim/field_state.h"
#include "slices/slice_record.h"

// The picture with the line of every occupied slot of `table`, each slot's window handed to
// `refill` right after its line.
template <typename Table, typename Refill>
void ComposeFieldPicture(PixelView picture, const FieldState& state, const Table& table,
                         Refill&& refill) {
  PaintTemperature(picture, state);
  PaintArrows(picture, state);
  PaintSlices(picture, table, std::forward<Refill>(refill));
}

// The picture of a run whose slot k holds slices[k]: the first NSlices slices, in order.
void ComposeFieldPicture(PixelView picture, const FieldState& state,
                         const std::vector<SliceRecord>& slices);
