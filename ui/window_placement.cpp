// Where a top-level window opens: its design position moved onto the screen's available area.
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// How far a chart that shares a place with an earlier one is moved down and right of it.
constexpr int kCascadeStep = 32;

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

std::vector<QRect> ChartPlacesBeside(QRect main, QSize chart, QRect available, int count) {
  std::vector<QRect> places;
  if (available.isEmpty() || chart.isEmpty()) return places;
  const int w = chart.width();
  const int h = chart.height();
  // The area's far edges, one past its last pixel.
  const int right = available.x() + available.width();
  const int bottom = available.y() + available.height();
  auto take = [&](int x, int y) {
    const QRect place(QPoint(x, y), chart);
    if (static_cast<int>(places.size()) >= count || !available.contains(place) ||
        place.intersects(main))
      return;
    for (const QRect& taken : places)
      if (taken.intersects(place)) return;
    places.push_back(place);
  };
  // Columns start level with the main window's top, or as near it as the area allows; rows
  // start level with its left edge in the same way.
  const int top = Fit(main.y(), h, available.y(), available.height());
  const int left = Fit(main.x(), w, available.x(), available.width());
  for (int x = main.x() + main.width(); x + w <= right; x += w)
    for (int y = top; y + h <= bottom; y += h) take(x, y);
  for (int x = main.x() - w; x >= available.x(); x -= w)
    for (int y = top; y + h <= bottom; y += h) take(x, y);
  for (int y = main.y() + main.height(); y + h <= bottom; y += h)
    for (int x = left; x + w <= right; x += w) take(x, y);
  for (int y = main.y() - h; y >= available.y(); y -= h)
    for (int x = left; x + w <= right; x += w) take(x, y);
  return places;
}

std::optional<QPoint> ChartPlaceBeside(QRect main, QSize chart, QRect available, int slot) {
  if (slot < 0) return std::nullopt;
  const std::vector<QRect> places = ChartPlacesBeside(main, chart, available, slot + 1);
  if (places.empty()) return std::nullopt;
  const int count = static_cast<int>(places.size());
  const QRect place = places[static_cast<std::size_t>(slot % count)];
  // A place taken again is stepped down and right, so that the earlier chart's title still
  // shows, where the step keeps it on the area and off the main window.
  const int step = kCascadeStep * (slot / count);
  const QRect stepped = place.translated(step, step);
  return available.contains(stepped) && !stepped.intersects(main) ? stepped.topLeft()
                                                                  : place.topLeft();
}

void PlaceChartBeside(QWidget& chart, const QWidget& main, int slot) {
  const QRect frame = main.frameGeometry();
  const QSize decoration = frame.size() - main.geometry().size();
  QScreen* screen = main.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  if (const std::optional<QPoint> at =
          ChartPlaceBeside(frame, chart.size() + decoration, screen->availableGeometry(), slot))
    chart.move(*at);
}

void PlaceWindow(QWidget& window, QPoint design) {
  QScreen* screen = QGuiApplication::screenAt(design);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  window.move(FitOnScreen(design, window.frameGeometry().size(), available));
}
