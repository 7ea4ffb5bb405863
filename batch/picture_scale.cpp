// The field picture magnified without smoothing, and padded to an animation frame's size.
#include "batch/picture_scale.h"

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
