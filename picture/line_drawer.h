// One-pixel aliased lines, as a solid cosmetic pen with square caps draws them on a raster
// picture: the pixels are those of Qt's raster painter for the same integer ends, which the
// tests check line by line.
#pragma once

#include <cstdint>

#include "picture/pixel_buffer.h"

// Draws the line from pixel (x0, y0) to pixel (x1, y1), both ends included, clipped to the
// picture. The ends may be any ints, far off the picture; equal ends draw one pixel.
void DrawLine(PixelView picture, int x0, int y0, int x1, int y1, std::uint32_t argb);
