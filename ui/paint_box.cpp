// PaintBox: the picture and the rubber-band line it shows, its painting, and its mouse events
// in its own pixel coordinates.
#include "ui/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
// A position maps to its cell by truncation toward zero, as every real-to-integer conversion
// of the program does.
int Cell(double coordinate) {
  return static_cast<int>(std::trunc(coordinate));
}
}  // namespace

QPointF PaintBox::LocalPosition(const QMouseEvent& event) const {
  // Qt 6.4 rounds a widget's local mouse position to whole logical pixels, while the position
  // in the window stays exact. At a scale factor above 1 a logical position can be fractional,
  // and rounding it would move the pointer into the next cell, so the local position is taken
  // from the window position. An event made by hand with no window position of its own (one
  // whose window position is not within a pixel of its local one) keeps its local position.
  const QPointF local = event.position();
  const QPointF exact = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
  const QPointF gap = exact - local;
  return (std::abs(gap.x()) < 1.0 && std::abs(gap.y()) < 1.0) ? exact : local;
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), pacer_([this] { update(); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::ShowPicture(const QImage* picture) {
  picture_ = picture;
  line_.reset();
}

void PaintBox::ShowLine(QLine line, QColor colour) {
  line_ = line;
  lineColour_ = colour;
}

void PaintBox::RequestRepaint() {
  pacer_.Request();
}

void PaintBox::paintEvent(QPaintEvent*) {
  pacer_.Ran();
  ++paintCount_;
  emit Paint();
  QPainter painter(this);
  if (picture_ != nullptr) painter.drawImage(0, 0, *picture_);
  if (line_) {
    painter.setPen(QPen(lineColour_, 0));
    painter.drawLine(*line_);
  }
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPointF p = LocalPosition(*event);
  emit MouseDown(event->button(), Cell(p.x()), Cell(p.y()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = LocalPosition(*event);
  emit MouseMove(Cell(p.x()), Cell(p.y()));
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = LocalPosition(*event);
  emit MouseUp(event->button(), Cell(p.x()), Cell(p.y()));
}
