// A scroll bar whose Left and Right keys move the thumb the way the arrow points. Qt's own
// scroll bar moves it the other way on those two keys; the page keys, Home and End keep Qt's
// behaviour (Page Down and End toward the maximum).
#pragma once

#include <QScrollBar>

class ScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ScrollBar(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
