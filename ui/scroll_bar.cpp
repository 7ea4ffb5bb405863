// ScrollBar: the Left and Right keys turned to move the thumb the way each arrow points.
#include "ui/scroll_bar.h"

#include <QKeyEvent>

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(parent) {}

void ScrollBar::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (orientation() == Qt::Horizontal && event->modifiers() == Qt::NoModifier &&
      (key == Qt::Key_Left || key == Qt::Key_Right)) {
    const bool towardMaximum = (key == Qt::Key_Right) != isRightToLeft();
    triggerAction(towardMaximum ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
    return;
  }
  QScrollBar::keyPressEvent(event);
}
