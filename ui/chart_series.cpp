#include "ui/chart_series.h"

#include <QLineSeries>
#include <QValueAxis>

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
    bottomAxis_->setRange(0.0, std::max<double>(1.0, static_cast<double>(shownCount_ - 1)));
  }
  series_->replace(points_);
}
