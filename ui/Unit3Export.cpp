// The slice window's context menu commands: its samples to the clipboard as tab-separated
// text or to a CSV file, and its chart to a PNG file. Each takes what the chart shows at the
// moment of the command; the run goes on while a save dialog is open.
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QImageWriter>
#include <QLineSeries>
#include <algorithm>

#include "ui/Unit3.h"
#include "ui/save_file.h"

std::vector<SliceSample> TSliceForm::ShownSamples() {
  std::vector<SliceSample> samples;
  if (!HoldsChart()) return samples;
  chartSeries_->Flush();
  const SliceSource& source = chartSeries_->Shown();
  const std::vector<SampledCell> cells = SampledCells(source.slice, source.nx, source.ny);
  const QList<QPointF> points = Series1->points();
  const std::size_t n = std::min(cells.size(), static_cast<std::size_t>(points.size()));
  samples.reserve(n);
  for (std::size_t k = 0; k < n; ++k) samples.push_back({cells[k], points[k].y()});
  return samples;
}

QString TSliceForm::SuggestedFileName(const char* extension) const {
  return QString::fromStdString(
      SuggestedSliceFileName(record_.SliceNo, chartSeries_->Shown().time, extension));
}

void TSliceForm::CopyData1Click() {
  if (!HoldsChart()) return;
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(SliceTableText(ShownSamples(), '\t')));
}

void TSliceForm::SaveDataAs1Click() {
  if (!HoldsChart()) return;
  const QByteArray csv = QByteArray::fromStdString(SliceTableText(ShownSamples(), ','));
  SaveAs(this, QStringLiteral("Save Data As"), SuggestedFileName("csv"),
         QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"), [&csv](QIODevice& file) {
           return file.write(csv) == csv.size() ? QString() : file.errorString();
         });
}

void TSliceForm::SaveChartAs1Click() {
  if (!HoldsChart()) return;
  chartSeries_->Flush();
  const QImage chart = SliceChart->grab().toImage();
  SaveAs(this, QStringLiteral("Save Chart As"), SuggestedFileName("png"),
         QStringLiteral("PNG images (*.png)"), QStringLiteral("png"), [&chart](QIODevice& file) {
           QImageWriter writer(&file, "png");
           return writer.write(chart) ? QString() : writer.errorString();
         });
}
