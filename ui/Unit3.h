// A slice's chart window: the temperature along the slice as a red line on a fixed scale, on a
// background in its slot's colour.
#pragma once

#include <QWidget>
#include <memory>

#include "slices/slice_table.h"
#include "ui/chart_series.h"
#include "ui_Unit3.h"

class QLineSeries;
class QValueAxis;

class TSliceForm : public QWidget, public Ui::SliceForm {
  Q_OBJECT

 public:
  // Builds the window for `slot`, hidden, coloured as the slot.
  explicit TSliceForm(int slot, QWidget* parent = nullptr);
  ~TSliceForm() override;

  QLineSeries* Series1 = nullptr;
  QValueAxis* AxisLeft = nullptr;
  QValueAxis* AxisBottom = nullptr;

  SliceRecord& Record() { return record_; }
  const SliceRecord& Record() const { return record_; }

  // Samples the temperature along the slice into the chart (shown at most once a frame).
  void Refill(const FieldState& state);
  ChartSeries& Chart() { return *chartSeries_; }

  bool IsClosed() const { return closed_; }
  // A closed window holds no chart and, once the close has run its course, no native window.
  bool HoldsChart() const { return SliceChart != nullptr; }

 signals:
  // The user closed the window: its slot is free again.
  void SliceClosed(int slot);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormClose();
  void ReleaseChart();
  void ReleaseNativeWindow();

  SliceRecord record_;
  std::unique_ptr<ChartSeries> chartSeries_;
  bool closed_ = false;
};
