// A plain drawing surface on a window: it shows a picture at its top-left corner, with an
// optional one-pixel line over it, and reports mouse work in its own pixel coordinates.
//
// Unlike a bare canvas, it keeps what it was last given, so whatever uncovers or restores it
// finds the latest picture rather than a blank area. Repaints are paced to about the display's
// refresh rate, while each repaint shows the picture as it is at that moment.
#pragma once

#include <QImage>
#include <QLine>
#include <QWidget>
#include <optional>

#include "ui/frame_pacer.h"

class QMouseEvent;

class PaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit PaintBox(QWidget* parent = nullptr);

  // Shows `picture` (not owned; it must outlive the box or be replaced) and drops any line.
  void ShowPicture(const QImage* picture);
  // A line drawn over the picture until the next ShowPicture.
  void ShowLine(QLine line, QColor colour);
  // Asks for a repaint, at most one per frame interval.
  void RequestRepaint();

  const QImage* Picture() const { return picture_; }
  std::optional<QLine> Line() const { return line_; }
  // Repaints actually done, for pacing checks.
  int PaintCount() const { return paintCount_; }

 signals:
  // Emitted at the start of every repaint, so the owner can redraw the picture first.
  void Paint();
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The pointer's position in the box's own logical pixels, fractions kept.
  QPointF LocalPosition(const QMouseEvent& event) const;

  const QImage* picture_ = nullptr;
  std::optional<QLine> line_;
  QColor lineColour_;
  FramePacer pacer_;
  int paintCount_ = 0;
};
