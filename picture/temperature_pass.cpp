// The temperature pass: one branch-free loop per row that the compiler vectorises.
#include "picture/temperature_pass.h"

#include <algorithm>
#include <cstdint>

#include "cpu/upper_state.h"
#include "picture/grid_row.h"

void PaintTemperature(PixelView picture, const FieldState& state) {
  ClearUpperVectorState();
  // Limited by both the picture and the grid's capacity, so neither is read or written past its
  // end.
  const int rows = std::min(picture.height, state.GridSide());
  const int cols = std::min(picture.width, state.GridSide());
  for (int i = 0; i < rows; ++i) {
    std::uint32_t* __restrict line = picture.Row(i);
    const double* __restrict temp = GridRow(state.Temp, i);
    for (int j = 0; j < cols; ++j) {
      const double t = temp[j];
      // The clamp is two selects, which keeps the loop branch-free; a NaN fails both comparisons
      // and ends as 0, a black pixel.
      const double m = t >= 1.0 ? 1.0 : t;
      const double c = m > 0.0 ? m : 0.0;
      // t = 0.5 gives 127.5, truncated to 127, so the pixel is 0xFF7F0000; only the red byte is
      // set.
      const auto red = static_cast<std::uint32_t>(static_cast<int>(255.0 * c));
      line[j] = 0xFF000000u | (red << 16);
    }
  }
}
