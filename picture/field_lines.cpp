// The arrows and the slices' lines, drawn with the one-pixel line drawer.
#include "picture/field_lines.h"

#include "picture/line_drawer.h"

void PaintArrows(PixelView picture, const FieldState& state) {
  const std::uint32_t white = ArgbOf(clWhite);
  // Rows 0, 25, 50, ... through NY, so the grid's last row gets arrows only when NY is a multiple
  // of 25; VelX and VelY are indexed [row][column].
  for (int y = 0; y < state.NY + 1; y += ArrowSpacing) {
    for (int x = 0; x < state.NX + 1; x += ArrowSpacing) {
      // The cast truncates toward zero: x = 25 with VelX 0.37 gives 28.7, so the arrow ends at
      // column 28.
      const int x1 = static_cast<int>(x + ArrowScale * state.VelX[y][x]);
      const int y1 = static_cast<int>(y + ArrowScale * state.VelY[y][x]);
      DrawLine(picture, x, y, x1, y1, white);
    }
  }
}

void DrawSliceLine(const SliceRecord& slice, PixelView picture) {
  DrawLine(picture, slice.X0, slice.Y0, slice.X1, slice.Y1, ArgbOf(SlotColour(slice.SliceNo)));
}
