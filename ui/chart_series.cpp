#include "ui/chart_series.h"

#include <QLineSeries>
#include <QValueAxis>

ChartSeries::ChartSeries(QLineSeries* series, QValueAxis* bottomAxis)
    : series_(series), bottomAxis_(bottomAxis) {
  points_.reserve(256);
  deferred_.setSingleShot(true);
  QObject::connect(&deferred_, &QTimer::timeout, series_, [this] { PushToChart(); });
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
  if (deferred_.isActive()) return;
  const qint64 elapsed = sinceLastPush_.isValid() ? sinceLastPush_.elapsed() : FrameIntervalMs;
  if (elapsed >= FrameIntervalMs) {
    PushToChart();
  } else {
    deferred_.start(static_cast<int>(FrameIntervalMs - elapsed));
  }
}

void ChartSeries::Flush() {
  deferred_.stop();
  if (dirty_) PushToChart();
}

void ChartSeries::PushToChart() {
  if (!dirty_) return;
  dirty_ = false;
  sinceLastPush_.start();
  ++publishCount_;
  if (points_.size() != shownCount_) {
    shownCount_ = points_.size();
    bottomAxis_->setRange(0.0, std::max<double>(1.0, static_cast<double>(shownCount_ - 1)));
  }
  series_->replace(points_);
}
