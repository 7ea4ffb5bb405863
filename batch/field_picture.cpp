// The field picture of a batch run's state, composed as the window's field view composes it.
#include "batch/field_picture.h"

#include "display/pictures.h"
#include "picture/compose_field.h"

void PaintFieldPicture(const ScenarioRun& run, QImage& picture) {
  const FieldState& s = *run.state;
  // Every pixel is painted, so a picture of the right size is reused as it is.
  if (picture.width() != s.NX + 1 || picture.height() != s.NY + 1 ||
      picture.format() != QImage::Format_RGB32)
    picture = CreatePicture(s.NX + 1, s.NY + 1);
  // Slot k holds slice k, as the run's slices are listed.
  ComposeFieldPicture(ViewOf(picture), s, run.slices);
}

QImage FieldPictureOf(const ScenarioRun& run) {
  QImage picture;
  PaintFieldPicture(run, picture);
  return picture;
}
