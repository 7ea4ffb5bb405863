// Where a top-level window opens: at its design position wherever it fits on the screen, and
// otherwise moved just enough to lie inside the screen's available area, or at that area's
// top-left corner when the window is larger than it. With --chart-windows beside, a chart
// window opens beside the main window instead, in a place of its own. The geometry is plain
// rectangles, so that it is tested without a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

class QWidget;

// The top-left corner for a window of `size` designed to open at `design`, on a screen whose
// area free of panels and docks is `available`.
QPoint FitOnScreen(QPoint design, QSize size, QRect available);

// Moves `window` to its design position, fitted to the screen that holds that position (or the
// primary screen when none does).
void PlaceWindow(QWidget& window, QPoint design);

// Up to `count` places for chart windows of frame size `chart` beside the main window's frame
// `main`, on the screen area `available`: each place wholly inside the area, clear of the main
// window and of every place before it. They are taken in this order: columns to the right of
// the main window, the first one against its right edge, each filled top down from the main
// window's top; then columns to its left, right to left; then rows below it, then rows above
// it, each filled left to right from its left edge. Fewer places where the screen holds fewer.
std::vector<QRect> ChartPlacesBeside(QRect main, QSize chart, QRect available, int count);

// The top-left corner beside the main window for the chart window of slot `slot` (0, 1, ...):
// the slot's own place of ChartPlacesBeside, so that a chart reopened in a freed slot takes the
// freed place; where the screen has fewer places than slots, a place of an earlier slot, moved
// down and right of it where the area allows, which still leaves the main window clear; nullopt
// where it has none.
std::optional<QPoint> ChartPlaceBeside(QRect main, QSize chart, QRect available, int slot);

// Moves the chart window `chart` of slot `slot`, not shown yet, to its place beside `main`, on
// the screen that holds the main window; it stays where it is where the screen has no place.
// The chart's frame is taken to be as much larger than its contents as the main window's is.
void PlaceChartBeside(QWidget& chart, const QWidget& main, int slot);
