// The field picture's first pass: every pixel's colour from its cell's temperature.
#pragma once

#include "picture/pixel_buffer.h"
#include "sim/field_state.h"

// Writes every pixel black with the red of its cell's temperature clamped to 0..1,
// trunc(255 t); row i, column j takes cell Temp[i][j]. Rows and columns past the grid's
// capacity are left as they were.
void PaintTemperature(PixelView picture, const FieldState& state);
