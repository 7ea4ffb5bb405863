// ChartSeries: a slice's points gathered, then handed to its Qt Charts line series at most once
// a frame.
#include "ui/chart_series.h"

#include <QLineSeries>
#include <QValueAxis>

#include "display/axis_ticks.h"

ChartSeries::ChartSeries(QLineSeries* series, QValueAxis* bottomAxis)
    : series_(series), bottomAxis_(bottomAxis), pacer_(std::in_place, [this] { PushToChart(); }) {
  points_.reserve(256);
}

void ChartSeries::Clear() {
  points_.clear();
}

void ChartSeries::Add(double value, const std::string&, TColor) {
  // Every point takes the series' own colour, and labels are not shown.
  points_.append(QPointF(static_cast<double>(points_.size()), value));
}

void ChartSeries::Publish(const SliceSource& source) {
  if (Released()) return;
  pendingSource_ = source;
  dirty_ = true;
  pacer_->Request();
}

void ChartSeries::Flush() {
  if (Released()) return;
  pacer_->Cancel();
  if (dirty_) PushToChart();
}

void ChartSeries::Release() {
  pacer_.reset();
  series_ = nullptr;
  bottomAxis_ = nullptr;
  dirty_ = false;
  points_ = QList<QPointF>();
}

void ChartSeries::PushToChart() {
  if (!dirty_ || Released()) return;
  dirty_ = false;
  pacer_->Ran();
  ++publishCount_;
  if (points_.size() != shownCount_) {
    shownCount_ = points_.size();
    // Range and tick step change in the order that never asks for thousands of ticks in
    // between (a small step on a long range), which Qt Charts would lay out in full.
    const long long n = std::max<long long>(1, shownCount_ - 1);
    const double step = SampleTickInterval(n);
    if (step >= bottomAxis_->tickInterval()) {
      bottomAxis_->setTickInterval(step);
      bottomAxis_->setRange(0.0, static_cast<double>(n));
    } else {
      bottomAxis_->setRange(0.0, static_cast<double>(n));
      bottomAxis_->setTickInterval(step);
    }
  }
  series_->replace(points_);
  shownSource_ = pendingSource_;
}
