// The slice chart's line series as sampling sees it. Points are gathered while a slice is
// refilled and reach Qt Charts as one replace() of the whole list, at most once per frame
// interval: the chart always shows the latest refill, without redrawing at every tick.
#pragma once

#include <QList>
#include <QPointF>
#include <optional>

#include "slices/slice_table.h"
#include "slices/slice_text.h"
#include "ui/frame_pacer.h"

class QLineSeries;
class QValueAxis;

class ChartSeries : public LineSeries {
 public:
  ChartSeries(QLineSeries* series, QValueAxis* bottomAxis);

  void Clear() override;
  void Add(double value, const std::string& label, TColor colour) override;

  // Hands the gathered points, sampled from `source`, to the chart now, or at the next frame if
  // one was handed on less than a frame interval ago.
  void Publish(const SliceSource& source);
  // Hands on whatever is waiting at once.
  void Flush();

  // Lets go of the chart, the gathered points and the pacer's timer for good: the series is
  // never refilled or shown again. What was published stays counted.
  void Release();
  bool Released() const { return series_ == nullptr; }

  const QList<QPointF>& Pending() const { return points_; }
  int PublishCount() const { return publishCount_; }
  // What the points the chart shows were sampled from.
  const SliceSource& Shown() const { return shownSource_; }

 private:
  void PushToChart();

  QLineSeries* series_;
  QValueAxis* bottomAxis_;
  QList<QPointF> points_;
  qsizetype shownCount_ = -1;
  bool dirty_ = false;
  SliceSource pendingSource_;
  SliceSource shownSource_;
  std::optional<FramePacer> pacer_;
  int publishCount_ = 0;
};
