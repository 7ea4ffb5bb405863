// Clears the upper halves of the 256-bit vector registers.
//
// Libraries with AVX code paths chosen at run time (Qt's raster painting among them) can return
// with those halves dirty. Our own loops are built for plain SSE2, and on a dirty state every
// SSE instruction pays a transition penalty: measured here, the picture's temperature pass ran
// 2.7 times slower after a QImage::fill. Hot loops call this first; it costs a few cycles and
// does nothing on processors without AVX.
#pragma once

void ClearUpperVectorState();
