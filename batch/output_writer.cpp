#include "batch/output_writer.h"

#include <QDir>

#include "batch/batch_files.h"
#include "batch/png_encoder.h"
#include "batch/rename_file.h"
#include "scenario/field_csv.h"
#include "slices/slice_text.h"

namespace {
// Outputs waiting at most: enough to ride out a slow write, few enough to bound the memory.
constexpr std::size_t kQueued = 4;
}  // namespace

OutputWriter::OutputWriter(QString folder, int steps, int slices, QByteArray recordHead)
    : folder_(std::move(folder)), steps_(steps), slices_(slices), record_(std::move(recordHead)) {
  thread_ = std::thread([this] { Run(); });
}

OutputWriter::~OutputWriter() {
  Finish();
}

OutputSnapshot OutputWriter::Spare() {
  std::unique_lock lock(mutex_);
  if (spare_.empty()) return {};
  OutputSnapshot snapshot = std::move(spare_.back());
  spare_.pop_back();
  return snapshot;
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
  if (thread_.joinable()) {
    thread_.join();
    const QString name = QLatin1String(RunRecordName);
    Put(name, WriteByRename(QDir(folder_).filePath(name), record_.constData(), record_.size()));
  }
  std::unique_lock lock(mutex_);
  return failure_;
}

// What the writing thread keeps from one output to the next: the field's text and the picture's
// compressor, with their storage.
struct OutputWriter::Scratch {
  std::string text;
  PngEncoder png;
};

void OutputWriter::Run() {
  Scratch scratch;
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
    WriteOne(s, scratch);
    std::unique_lock lock(mutex_);
    // At most as many as can be in use at once: the queue's and the one being written.
    if (spare_.size() < kQueued + 1) spare_.push_back(std::move(s));
  }
}

bool OutputWriter::WriteOne(const OutputSnapshot& s, Scratch& scratch) {
  const OutputNames names = NamesAt(s.step, steps_, slices_);
  const QDir folder(folder_);
  auto write = [&](const QString& name, const std::string& bytes) {
    return Put(name, WriteByRename(folder.filePath(name), bytes.data(),
                                   static_cast<qint64>(bytes.size())));
  };
  FieldCsvTextInto(s.temp.data(), s.rows, s.columns, scratch.text);
  if (!write(names.fieldCsv, scratch.text)) return false;
  const std::string& png = scratch.png.Encode(s.picture);
  if (png.empty()) return Put(names.fieldPng, QStringLiteral("the picture could not be encoded"));
  if (!write(names.fieldPng, png)) return false;
  for (std::size_t k = 0; k < s.slices.size() && k < names.sliceCsv.size(); ++k)
    if (!write(names.sliceCsv[k], s.slices[k])) return false;
  QByteArray line = QByteArray::number(s.step) + ',' +
                    QByteArray::fromStdString(ExactRealText(s.time)) + ',' +
                    names.fieldCsv.toUtf8() + ',' + names.fieldPng.toUtf8();
  for (const QString& slice : names.sliceCsv) line += ',' + slice.toUtf8();
  std::unique_lock lock(mutex_);
  record_ += line + '\n';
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
