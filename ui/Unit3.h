// A slice's chart window: the temperature along the slice as a red line on a fixed scale, on a
// background in its slot's colour.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "slices/slice_table.h"
#include "ui/chart_series.h"
#include "ui_Unit3.h"

class QLineSeries;
class QMenu;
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
  // The window's context menu: Copy Data, Save Data As..., Save Chart As...
  QMenu* SliceMenu = nullptr;
  void CopyData1Click();
  void SaveDataAs1Click();
  void SaveChartAs1Click();
  // What the chart shows now (the latest refill): each sample's cell, as sampled after
  // clamping, and its temperature.
  std::vector<SliceSample> ShownSamples();
  // The suggested name of a file the shown samples are saved to.
  QString SuggestedFileName(const char* extension) const;

  // A closed window holds no chart and, once the close has run its course, no native window.
  bool HoldsChart() const { return SliceChart != nullptr; }

 signals:
  // The user closed the window: its slot is free again.
  void SliceClosed(int slot);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The right button or the keyboard's menu key, anywhere on the window, chart included.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FormClose();
  void ReleaseChart();
  void ReleaseNativeWindow();

  SliceRecord record_;
  std::unique_ptr<ChartSeries> chartSeries_;
  bool closed_ = false;
};
