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

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  pending_.setSingleShot(true);
  connect(&pending_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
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
  if (pending_.isActive()) return;
  const qint64 elapsed = sinceLastPaint_.isValid() ? sinceLastPaint_.elapsed() : FrameIntervalMs;
  if (elapsed >= FrameIntervalMs) {
    update();
  } else {
    pending_.start(static_cast<int>(FrameIntervalMs - elapsed));
  }
}

void PaintBox::paintEvent(QPaintEvent*) {
  sinceLastPaint_.start();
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
