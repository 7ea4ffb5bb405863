// OutputWriter: the queue of field snapshots and the thread that writes each as CSV, PNG and
// slice files.
#include "batch/output_writer.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "batch/batch_files.h"
#include "batch/field_picture.h"
#include "batch/picture_scale.h"
#include "scenario/field_csv.h"
#include "scenario/system_error.h"
#include "slices/slice_text.h"

namespace {
// Outputs waiting at most: enough to ride out a slow write, few enough to bound the memory.
constexpr std::size_t kQueued = 4;
}  // namespace

OutputWriter::OutputWriter(QString folder, int steps, int sliceSlots, const ScenarioRun& run,
                           QByteArray recordHead, OutputPlan plan)
    : folder_(std::move(folder)),
      steps_(steps),
      slices_(sliceSlots),
      recordHead_(std::move(recordHead)),
      plan_(std::move(plan)),
      queue_(kQueued, kQueued + 1) {
  const QString name = QLatin1String(RunRecordName);
  Put(name,
      record_.Start(QDir(folder_).filePath(name), recordHead_.constData(), recordHead_.size()));
  struct statvfs room{};
  if (::statvfs(QFile::encodeName(folder_).constData(), &room) == 0 && room.f_frsize > 0)
    block_ = static_cast<qint64>(room.f_frsize);
  frame_.state = std::make_unique<FieldState>(*run.state);
  frame_.scheme = run.scheme;
  frame_.slices = run.slices;
  thread_ = std::thread([this] { Run(); });
}

OutputWriter::~OutputWriter() {
  Finish();
}

OutputSnapshot OutputWriter::Spare() {
  return queue_.Spare();
}

bool OutputWriter::Push(OutputSnapshot snapshot) {
  return queue_.Push(std::move(snapshot));
}

QString OutputWriter::Finish() {
  queue_.Close();
  if (thread_.joinable()) thread_.join();
  // The animation is finished once, when the last frame is queued; a failed run leaves none.
  if (std::unique_ptr<AnimationWriter> animation = std::move(plan_.animation)) {
    if (failed_)
      animation->Abandon();
    else
      PublishAnimation(*animation);
  }
  return failure_;
}

// The record names the animation only once the animation is whole under its name: the record
// with the animation's columns is written beside it first, then the animation takes its name,
// then the record. Whatever fails, the record names no animation that is not there.
void OutputWriter::PublishAnimation(AnimationWriter& animation) {
  const auto failed = [&](const QString& why) {
    Fail(QStringLiteral("could not write \"%1\": %2").arg(animation.Target(), why));
  };
  if (const QString why = animation.Complete(); !why.isEmpty()) return failed(why);
  const QString path = QDir(folder_).filePath(QLatin1String(RunRecordName));
  QFile file(path);
  QByteArray record;
  if (file.open(QIODevice::ReadOnly)) record = file.readAll();
  if (!record.startsWith(recordHead_)) {
    animation.Abandon();
    Put(QLatin1String(RunRecordName), QStringLiteral("it changed while the run wrote it"));
    return;
  }
  QByteArray named = recordHead_.chopped(1) + ",animation,frame\n";
  int frame = 0;
  for (qsizetype at = recordHead_.size(); at < record.size();) {
    const qsizetype end = record.indexOf('\n', at);
    if (end < 0) break;
    named += record.mid(at, end - at) + ',' + plan_.animationCell + ',' +
             QByteArray::number(frame++) + '\n';
    at = end + 1;
  }
  QByteArray temporary;
  if (const QString why = WriteTemporaryBeside(path, named.constData(), named.size(), temporary);
      !why.isEmpty()) {
    animation.Abandon();
    Put(QLatin1String(RunRecordName), why);
    return;
  }
  if (const QString why = animation.Publish(); !why.isEmpty()) {
    ::unlink(temporary.constData());
    return failed(why);
  }
  if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    // The record cannot name it, so the animation goes: a failed run leaves none.
    ::unlink(QFile::encodeName(QFileInfo(animation.Target()).absoluteFilePath()).constData());
    Put(QLatin1String(RunRecordName), QString::fromLocal8Bit(SystemErrorText(error)));
  }
}

namespace {

// A size as a message gives it: "589 MB", "1.2 GB", "400 bytes".
QString SizeText(double bytes) {
  if (bytes < 1000) return QStringLiteral("%1 bytes").arg(static_cast<qint64>(bytes));
  const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  bytes /= 1000;
  while (bytes >= 999.5 && unit < 5) {
    bytes /= 1000;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(QString::number(bytes, 'g', 3), QLatin1String(units[unit]));
}

}  // namespace

bool OutputWriter::CheckRoom(int step) {
  const qint64 left = plan_.outputs - written_;
  if (plan_.outputs <= 0 || left <= 0) return true;
  struct statvfs room{};
  if (::statvfs(QFile::encodeName(folder_).constData(), &room) != 0) return true;
  // In doubles: a long run's need may pass what 64 bits hold.
  const double free = static_cast<double>(room.f_bavail) * static_cast<double>(room.f_frsize);
  const double needed = static_cast<double>(largest_) * static_cast<double>(left);
  if (needed <= free) return true;
  return Fail(QStringLiteral("the output folder \"%1\" has room for %2, but the %3 outputs still "
                             "to write need about %4, at %5 each; the run stopped after the "
                             "output of step %6, which is written whole; give a larger --every, "
                             "or make room")
                  .arg(folder_, SizeText(free))
                  .arg(left)
                  .arg(SizeText(needed), SizeText(static_cast<double>(largest_)))
                  .arg(step));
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
  // Until the queue is closed and empty, or aborted by a failed file.
  OutputSnapshot s;
  while (queue_.Pop(s)) {
    qint64 size = 0;
    if (WriteOne(s, scratch, size)) {
      largest_ = std::max<qint64>(largest_, size);
      ++written_;
      CheckRoom(s.step);
    }
    queue_.Recycle(std::move(s));
  }
}

bool OutputWriter::WriteOne(const OutputSnapshot& s, Scratch& scratch, qint64& size) {
  const OutputNames names = NamesAt(s.step, steps_, slices_);
  const QDir folder(folder_);
  // What each file takes on the disk: its bytes, in whole blocks.
  const auto taken = [this](qint64 bytes) { return (bytes + block_ - 1) / block_ * block_; };
  // Each file goes to a temporary name first; all take their names together, just before the
  // record's line, so that a run killed meanwhile leaves as few outputs as it can that the
  // record does not list (a rename or two, not a picture's encoding).
  struct Staged {
    QString name;
    QByteArray temporary;
  };
  std::vector<Staged> staged;
  struct Unstage {
    std::vector<Staged>& files;
    ~Unstage() {
      for (const Staged& file : files) ::unlink(file.temporary.constData());
    }
  } unstage{staged};
  auto write = [&](const QString& name, const auto& bytes) {
    size += taken(static_cast<qint64>(bytes.size()));
    QByteArray temporary;
    const QString failed = WriteTemporaryBeside(folder.filePath(name), bytes.data(),
                                                static_cast<qint64>(bytes.size()), temporary);
    if (failed.isEmpty()) staged.push_back({name, temporary});
    return Put(name, failed);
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
    if (!EncodePng(*shown, scratch.png))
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
  // The frame's line names the animation only once it is whole (see PublishAnimation).
  if (plan_.animation) {
    if (const QString failed = plan_.animation->Add(scratch.picture); !failed.isEmpty())
      return Fail(
          QStringLiteral("could not write \"%1\": %2").arg(plan_.animation->Target(), failed));
  }
  while (!staged.empty()) {
    const Staged file = staged.front();
    if (::rename(file.temporary.constData(),
                 QFile::encodeName(folder.filePath(file.name)).constData()) != 0)
      return Put(file.name, QString::fromLocal8Bit(SystemErrorText(errno)));
    staged.erase(staged.begin());
  }
  line += '\n';
  size += line.size();
  return Put(QLatin1String(RunRecordName), record_.Append(line.constData(), line.size()));
}

bool OutputWriter::Put(const QString& name, const QString& failed) {
  if (failed.isEmpty()) return true;
  return Fail(
      QStringLiteral("could not write \"%1\": %2").arg(QDir(folder_).filePath(name), failed));
}

bool OutputWriter::Fail(const QString& message) {
  if (!failed_.exchange(true)) failure_ = message;
  // The outputs queued after it are dropped, and a push waiting for room returns at once.
  queue_.Abort();
  return false;
}
