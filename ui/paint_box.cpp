#include "ui/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
// Mouse positions arrive as reals; the pixel under the pointer is the one they fall in, which
// for positions left of or above the box is negative.
int Cell(double coordinate) {
  return static_cast<int>(std::floor(coordinate));
}
}  // namespace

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
  const QPointF p = event->position();
  emit MouseDown(event->button(), Cell(p.x()), Cell(p.y()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit MouseMove(Cell(p.x()), Cell(p.y()));
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit MouseUp(event->button(), Cell(p.x()), Cell(p.y()));
}
