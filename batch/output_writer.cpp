// OutputWriter: the queue of field snapshots and the thread that writes each as CSV, PNG and
// slice files.
#include "batch/output_writer.h"

#include <QBuffer>
#include <QDir>

#include "batch/batch_files.h"
#include "batch/field_picture.h"
#include "batch/picture_scale.h"
#include "scenario/field_csv.h"
#include "slices/slice_text.h"

namespace {
// Outputs waiting at most: enough to ride out a slow write, few enough to bound the memory.
constexpr std::size_t kQueued = 4;
}  // namespace

OutputWriter::OutputWriter(QString folder, int steps, int sliceSlots, const ScenarioRun& run,
                           QByteArray recordHead, OutputPlan plan)
    : folder_(std::move(folder)), steps_(steps), slices_(sliceSlots), plan_(std::move(plan)) {
  const QString name = QLatin1String(RunRecordName);
  Put(name, record_.Start(QDir(folder_).filePath(name), recordHead.constData(), recordHead.size()));
  frame_.state = std::make_unique<FieldState>(*run.state);
  frame_.scheme = run.scheme;
  frame_.slices = run.slices;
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
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueued || failed_; });
    if (failed_) return false;
    queue_.push_back(std::move(snapshot));
  }
  // Woken after the lock is let go, the writer does not wait for it.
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
  if (thread_.joinable()) thread_.join();
  // The animation is finished once, when the last frame is queued; a failed run leaves none.
  if (std::unique_ptr<AnimationWriter> animation = std::move(plan_.animation)) {
    if (failed_)
      animation->Abandon();
    else if (const QString failed = animation->Finish(); !failed.isEmpty())
      Fail(QStringLiteral("could not write \"%1\": %2").arg(animation->Target(), failed));
  }
  std::unique_lock lock(mutex_);
  return failure_;
}

// What the writing thread keeps from one output to the next: the field's text, the picture and
// its PNG file, with their storage.
struct OutputWriter::Scratch {
  std::string text;
  QImage picture;
  QByteArray png;
  QImage magnified;  // the picture as --scale draws it
};

void OutputWriter::Run() {
  Scratch scratch;
  for (;;) {
    OutputSnapshot s;
    bool dropped = false;  // after a failed file, the rest are not written
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      s = std::move(queue_.front());
      queue_.pop_front();
      dropped = failed_;
    }
    changed_.notify_all();
    if (dropped) continue;
    WriteOne(s, scratch);
    std::unique_lock lock(mutex_);
    // At most as many as can be in use at once: the queue's and the one being written.
    if (spare_.size() < kQueued + 1) spare_.push_back(std::move(s));
  }
}

bool OutputWriter::WriteOne(const OutputSnapshot& s, Scratch& scratch) {
  const OutputNames names = NamesAt(s.step, steps_, slices_);
  const QDir folder(folder_);
  auto write = [&](const QString& name, const auto& bytes) {
    return Put(name, WriteByRename(folder.filePath(name), bytes.data(),
                                   static_cast<qint64>(bytes.size())));
  };
  FieldState& field = *frame_.state;
  SetTemp(field, s.temp);
  field.Time = s.time;
  if (s.flowChanged) SetUsedVelocity(field, s.velocity);
  if (s.slicesChanged) frame_.slices = s.slices;
  QByteArray line =
      QByteArray::number(s.step) + ',' + QByteArray::fromStdString(ExactRealText(s.time));
  if (plan_.fieldFiles) {
    FieldCsvTextInto(s.temp.data(), field.NY + 1, field.NX + 1, scratch.text);
    if (!write(names.fieldCsv, scratch.text)) return false;
  }
  PaintFieldPicture(frame_, scratch.picture);
  if (plan_.fieldFiles) {
    const QImage* shown = &scratch.picture;
    if (plan_.pictureScale > 1) {
      MagnifyPicture(scratch.picture, plan_.pictureScale, scratch.magnified);
      shown = &scratch.magnified;
    }
    // Qt's PNG writer at quality 80, which it takes as zlib's fastest compression (level 1).
    // Quality 90 and above store the rows uncompressed, 25 times larger and no faster.
    scratch.png.clear();
    QBuffer buffer(&scratch.png);
    if (!buffer.open(QIODevice::WriteOnly) || !shown->save(&buffer, "PNG", 80) ||
        scratch.png.isEmpty())
      return Put(names.fieldPng, QStringLiteral("the picture could not be encoded"));
    if (!write(names.fieldPng, scratch.png)) return false;
    // A slot with no open slice at this step has no file, and an empty cell in the record.
    std::vector<QString> written(names.sliceCsv.size());
    for (const SliceRecord& slice : frame_.slices) {
      const auto slot = static_cast<std::size_t>(slice.SliceNo);
      if (slot >= names.sliceCsv.size()) continue;
      const std::string table = SliceTableText(SampleSlice(slice, field), ',');
      if (!write(names.sliceCsv[slot], table)) return false;
      written[slot] = names.sliceCsv[slot];
    }
    line += ',' + names.fieldCsv.toUtf8() + ',' + names.fieldPng.toUtf8();
    for (const QString& slice : written) line += ',' + slice.toUtf8();
  }
  if (plan_.animation) {
    const int frame = plan_.animation->Frames();
    if (const QString failed = plan_.animation->Add(scratch.picture); !failed.isEmpty())
      return Fail(
          QStringLiteral("could not write \"%1\": %2").arg(plan_.animation->Target(), failed));
    line += ',' + plan_.animationCell + ',' + QByteArray::number(frame);
  }
  line += '\n';
  return Put(QLatin1String(RunRecordName), record_.Append(line.constData(), line.size()));
}

bool OutputWriter::Put(const QString& name, const QString& failed) {
  if (failed.isEmpty()) return true;
  return Fail(
      QStringLiteral("could not write \"%1\": %2").arg(QDir(folder_).filePath(name), failed));
}

bool OutputWriter::Fail(const QString& message) {
  std::unique_lock lock(mutex_);
  if (!failed_) {
    failed_ = true;
    failure_ = message;
  }
  changed_.notify_all();
  return false;
}
