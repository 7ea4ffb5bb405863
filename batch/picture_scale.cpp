// The field picture magnified without smoothing, padded to an animation frame's size, and
// encoded as PNG.
#include "batch/picture_scale.h"

#include <QBuffer>

void MagnifyPicture(const QImage& picture, int scale, QImage& magnified) {
  // Qt's fast transformation samples the nearest pixel, which for a whole factor is exactly
  // the pixel each square comes from.
  magnified = scale == 1 ? picture
                         : picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation);
}

void AnimationFrame(const QImage& picture, int scale, QSize frame, QImage& out) {
  MagnifyPicture(picture, scale, out);
  // copy() fills what lies outside the picture with zeros: black, whatever the fourth byte.
  if (out.size() != frame) out = out.copy(QRect(QPoint(0, 0), frame));
}

bool EncodePng(const QImage& picture, QByteArray& png) {
  // Qt's PNG writer at quality 80, which it takes as zlib's fastest compression (level 1).
  // Quality 90 and above store the rows uncompressed, 25 times larger and no faster.
  png.clear();
  QBuffer buffer(&png);
  return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG", 80) && !png.isEmpty();
}
