// The field picture magnified by a whole number with no smoothing: each pixel becomes a square of
// S x S pixels of its colour, for the PNG outputs with --scale and for the animation's frames;
// and a picture encoded as the PNG outputs are.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// `picture` (Format_RGB32) magnified `scale` times into `magnified`.
void MagnifyPicture(const QImage& picture, int scale, QImage& magnified);

// `picture` (Format_RGB32) magnified `scale` times as an animation frame of `frame` pixels, in
// Format_RGB32, whose bytes are what ffmpeg reads as bgr0. The frame is at least as large as the
// magnified picture; the pixels right of it and below it, which an encoder's even sides may need,
// are black.
void AnimationFrame(const QImage& picture, int scale, QSize frame, QImage& out);

// `picture` as the bytes of a PNG file, as a batch run writes its pictures, into `png`. False when
// it could not be encoded.
bool EncodePng(const QImage& picture, QByteArray& png);
