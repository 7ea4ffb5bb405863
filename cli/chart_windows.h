// --chart-windows: where the window opens each new chart (slice) window.
#pragma once

// Where the window opens each new chart (slice) window: at its one design place, over the main
// window, or beside the main window, each chart in a place of its own (see window_placement.h).
enum class ChartWindows { Default, Beside };
