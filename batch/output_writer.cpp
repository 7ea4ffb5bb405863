#include "batch/output_writer.h"

#include <QDir>

#include "batch/batch_files.h"
#include "scenario/field_csv.h"
#include "slices/slice_text.h"

namespace {
// Outputs waiting at most: enough to ride out a slow write, few enough to bound the memory.
constexpr std::size_t kQueued = 4;
}  // namespace

OutputWriter::OutputWriter(QString folder, int steps, int slices, QByteArray recordHead)
    : folder_(std::move(folder)),
      steps_(steps),
      slices_(slices),
      recordHead_(std::move(recordHead)) {
  for (int k = 0; k < 2; ++k) threads_.emplace_back([this] { Run(); });
}

OutputWriter::~OutputWriter() {
  Finish();
}

bool OutputWriter::Push(OutputSnapshot snapshot) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued || failed_; });
  if (failed_) return false;
  queue_.push_back(std::move(snapshot));
  changed_.notify_all();
  return true;
}

QString OutputWriter::Finish() {
  {
    std::unique_lock lock(mutex_);
    if (!closing_) {
      closing_ = true;
      changed_.notify_all();
    }
  }
  if (!threads_.empty()) {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    QByteArray record = recordHead_;
    for (const auto& [step, line] : recordLines_) record += line;
    const QString name = QLatin1String(RunRecordName);
    Put(name, WriteWhole(QDir(folder_).filePath(name), record.constData(), record.size()));
  }
  std::unique_lock lock(mutex_);
  return failure_;
}

void OutputWriter::Run() {
  std::string text;  // the field's text, its storage kept from one output to the next
  for (;;) {
    OutputSnapshot s;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      s = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
      if (failed_) continue;
    }
    WriteOne(s, text);
  }
}

bool OutputWriter::WriteOne(const OutputSnapshot& s, std::string& text) {
  const OutputNames names = NamesAt(s.step, steps_, slices_);
  const QDir folder(folder_);
  FieldCsvTextInto(s.temp.data(), s.rows, s.columns, text);
  if (!Put(names.fieldCsv, WriteWhole(folder.filePath(names.fieldCsv), text.data(),
                                      static_cast<qint64>(text.size()))))
    return false;
  if (!Put(names.fieldPng, WritePng(folder.filePath(names.fieldPng), s.picture))) return false;
  for (std::size_t k = 0; k < s.slices.size() && k < names.sliceCsv.size(); ++k) {
    const std::string& table = s.slices[k];
    if (!Put(names.sliceCsv[k], WriteWhole(folder.filePath(names.sliceCsv[k]), table.data(),
                                           static_cast<qint64>(table.size()))))
      return false;
  }
  QByteArray line = QByteArray::number(s.step) + ',' +
                    QByteArray::fromStdString(ExactRealText(s.time)) + ',' +
                    names.fieldCsv.toUtf8() + ',' + names.fieldPng.toUtf8();
  for (const QString& slice : names.sliceCsv) line += ',' + slice.toUtf8();
  std::unique_lock lock(mutex_);
  recordLines_[s.step] = line + '\n';
  return true;
}

bool OutputWriter::Put(const QString& name, const QString& failed) {
  if (failed.isEmpty()) return true;
  std::unique_lock lock(mutex_);
  if (!failed_) {
    failed_ = true;
    failure_ =
        QStringLiteral("could not write \"%1\": %2").arg(QDir(folder_).filePath(name), failed);
  }
  changed_.notify_all();
  return false;
}
