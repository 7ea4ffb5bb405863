// The field picture of a list of slices, slot k holding the k-th.
#include "picture/compose_field.h"

#include <cstddef>

void ComposeFieldPicture(PixelView picture, const FieldState& state,
                         const std::vector<SliceRecord>& slices) {
  PaintTemperature(picture, state);
  PaintArrows(picture, state);
  for (std::size_t k = 0; k < slices.size() && k < std::size_t{NSlices}; ++k)
    DrawSliceLine(slices[k], picture);
}
