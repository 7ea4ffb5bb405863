#include "ui/chart_series.h"

#include <QLineSeries>
#include <QValueAxis>

#include "display/axis_ticks.h"

ChartSeries::ChartSeries(QLineSeries* series, QValueAxis* bottomAxis)
    : series_(series), bottomAxis_(bottomAxis), pacer_([this] { PushToChart(); }) {
  points_.reserve(256);
}

void ChartSeries::Clear() {
  points_.clear();
}

void ChartSeries::Add(double value, const std::string&, TColor) {
  // Every point takes the series' own colour, and labels are not shown.
  points_.append(QPointF(static_cast<double>(points_.size()), value));
}

void ChartSeries::Publish() {
  dirty_ = true;
  pacer_.Request();
}

void ChartSeries::Flush() {
  pacer_.Cancel();
  if (dirty_) PushToChart();
}

void ChartSeries::PushToChart() {
  if (!dirty_) return;
  dirty_ = false;
  pacer_.Ran();
  ++publishCount_;
  if (points_.size() != shownCount_) {
    shownCount_ = points_.size();
    const long long n = std::max<long long>(1, shownCount_ - 1);
    bottomAxis_->setRange(0.0, static_cast<double>(n));
    bottomAxis_->setTickInterval(SampleTickInterval(n));
  }
  series_->replace(points_);
}
