// The slice's chart window: its chart and axes, its refill from the state at each tick, and
// its closing, which tells the main window its slot is free and lets go of the chart.
#include "ui/Unit3.h"

#include <QChart>
#include <QCloseEvent>
#include <QLineSeries>
#include <QMenu>
#include <QValueAxis>

#include "display/pictures.h"
#include "ui/text_format.h"
#include "ui/window_placement.h"

namespace {
constexpr double kAxisMin = -0.1;
constexpr double kAxisMax = 1.1;
constexpr TColor kLeftWall = 0x80FFFF;  // pale yellow
}  // namespace

TSliceForm::TSliceForm(int slot, QWidget* parent) : QWidget(parent) {
  setupUi(this);
  PlaceWindow(*this, QPoint(435, 461));
  record_.SliceNo = slot;

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(SlotColour(slot)));
  setPalette(palette);

  // The view's own chart, configured in place: handing the view a new chart with setChart()
  // leaks part of the one it replaces (seen under valgrind with Qt Charts 6.4).
  QChart* chart = SliceChart->chart();
  chart->setObjectName("SliceChartContent");
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(QString());
  chart->setPlotAreaBackgroundVisible(true);
  chart->setPlotAreaBackgroundBrush(ToQColor(kLeftWall));
  chart->setBackgroundBrush(ToQColor(clWhite));
  chart->setMargins(QMargins(4, 4, 4, 4));
  // Axis numbers in the same locale as the main window's labels.
  chart->setLocalizeNumbers(true);
  chart->setLocale(DisplayLocale());

  Series1 = new QLineSeries(chart);
  Series1->setObjectName("Series1");
  Series1->setColor(ToQColor(clRed));
  Series1->setPointsVisible(false);
  Series1->setUseOpenGL(false);
  chart->addSeries(Series1);

  AxisLeft = new QValueAxis(chart);
  AxisLeft->setObjectName("AxisLeft");
  AxisLeft->setRange(kAxisMin, kAxisMax);
  AxisLeft->setTickType(QValueAxis::TicksDynamic);
  AxisLeft->setTickAnchor(0.0);
  AxisLeft->setTickInterval(0.2);
  AxisLeft->setLabelFormat("%.1f");
  AxisBottom = new QValueAxis(chart);
  AxisBottom->setObjectName("AxisBottom");
  // Whole numbers; "%d" would print nothing once the numbers are localised (Qt Charts 6.4).
  AxisBottom->setLabelFormat("%.0f");
  AxisBottom->setTickType(QValueAxis::TicksDynamic);
  AxisBottom->setTickAnchor(0.0);
  AxisBottom->setRange(0, 1);
  AxisBottom->setTickInterval(1.0);
  chart->addAxis(AxisLeft, Qt::AlignLeft);
  chart->addAxis(AxisBottom, Qt::AlignBottom);
  Series1->attachAxis(AxisLeft);
  Series1->attachAxis(AxisBottom);

  SliceChart->setRenderHint(QPainter::Antialiasing, false);
  // The chart takes no mouse input and no focus. With Qt Charts 6.4, a second button pressed
  // while a first one pressed on a chart view is still held crashes inside QChartView's
  // mouse handling. Transparent for the mouse, the view and its viewport are passed over when
  // Qt looks for the widget under the pointer, so presses, moves, releases, the wheel and the
  // context menu all go to this window instead, and nothing reaches the chart's scene. Without
  // focus, the keyboard's menu key reaches this window too.
  SliceChart->setAttribute(Qt::WA_TransparentForMouseEvents);
  SliceChart->setFocusPolicy(Qt::NoFocus);
  chartSeries_ = std::make_unique<ChartSeries>(Series1, AxisBottom);

  SliceMenu = new QMenu(this);
  SliceMenu->setObjectName("SliceMenu");
  SliceMenu->addActions({CopyData1, SaveDataAs1, SaveChartAs1});
  connect(CopyData1, &QAction::triggered, this, &TSliceForm::CopyData1Click);
  connect(SaveDataAs1, &QAction::triggered, this, &TSliceForm::SaveDataAs1Click);
  connect(SaveChartAs1, &QAction::triggered, this, &TSliceForm::SaveChartAs1Click);
}

TSliceForm::~TSliceForm() = default;

void TSliceForm::Refill(const FieldState& state) {
  if (closed_) return;
  FillSlice(record_, state, *chartSeries_);
  chartSeries_->Publish({record_, state.NX, state.NY, state.Time});
}

void TSliceForm::closeEvent(QCloseEvent* event) {
  event->accept();
  FormClose();
}

void TSliceForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  emit SliceClosed(record_.SliceNo);
  ReleaseChart();
  // The native window goes once the close is over: Qt is still using it while the close event
  // is delivered.
  QMetaObject::invokeMethod(this, &TSliceForm::ReleaseNativeWindow, Qt::QueuedConnection);
}

// A closed window is never shown or refilled again, but lives on, hidden, until the application
// ends. Whatever only showing and refilling need goes now: the chart view with its scene, chart,
// series and axes, the gathered points, the pacer's timer and the context menu.
void TSliceForm::ReleaseChart() {
  chartSeries_->Release();
  delete SliceMenu;
  SliceMenu = nullptr;
  delete SliceChart;
  SliceChart = nullptr;
  Series1 = nullptr;
  AxisLeft = nullptr;
  AxisBottom = nullptr;
}

void TSliceForm::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (closed_ || SliceMenu == nullptr) return;
  SliceMenu->popup(event->globalPos());
}

// The native window and its backing store: the widget stays, without them.
void TSliceForm::ReleaseNativeWindow() {
  if (!closed_ || isVisible()) return;
  destroy();
}
