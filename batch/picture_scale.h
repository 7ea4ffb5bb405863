// The field picture magnified by a whole number with no smoothing: each pixel becomes a square of
// S x S pixels of its colour, for the PNG outputs with --scale and for the animation's frames.
#pragma once

#include <QImage>
#include <string>

// `picture` (Format_RGB32) magnified `scale` times into `magnified`, whose storage is reused
// where it has the size already.
void MagnifyPicture(const QImage& picture, int scale, QImage& magnified);

// `picture` (Format_RGB32) magnified `scale` times as an animation frame of `width` x `height`
// pixels, 3 bytes (red, green, blue) a pixel, row after row, top row first: what ffmpeg reads as
// rgb24. The frame is at least as large as the magnified picture; the pixels right of it and
// below it, which an encoder's even sides may need, are black.
void FrameRgb24(const QImage& picture, int scale, int width, int height, std::string& frame);
