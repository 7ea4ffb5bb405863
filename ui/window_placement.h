// Where a top-level window opens: at its design position wherever it fits on the screen, and
// otherwise moved just enough to lie inside the screen's available area, or at that area's
// top-left corner when the window is larger than it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a window of `size` designed to open at `design`, on a screen whose
// area free of panels and docks is `available`.
QPoint FitOnScreen(QPoint design, QSize size, QRect available);

// Moves `window` to its design position, fitted to the screen that holds that position (or the
// primary screen when none does).
void PlaceWindow(QWidget& window, QPoint design);
