// Where a top-level window opens: its design position moved onto the screen's available area.
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// One axis: keep the design coordinate if the window fits after it, else move back just enough,
// but never before the start of the area.
int Fit(int design, int extent, int areaStart, int areaExtent) {
  const int areaEnd = areaStart + areaExtent;
  return std::max(areaStart, std::min(design, areaEnd - extent));
}
}  // namespace

QPoint FitOnScreen(QPoint design, QSize size, QRect available) {
  if (available.isEmpty()) return design;
  return QPoint(Fit(design.x(), size.width(), available.x(), available.width()),
                Fit(design.y(), size.height(), available.y(), available.height()));
}

void PlaceWindow(QWidget& window, QPoint design) {
  QScreen* screen = QGuiApplication::screenAt(design);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  window.move(FitOnScreen(design, window.frameGeometry().size(), available));
}
