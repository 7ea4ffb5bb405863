// The animation writer: its thread takes the queued frames and feeds them to ffmpeg, and the
// end of a run renames the finished file into place or removes it.
#include "batch/animation_writer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "batch/ffmpeg_command.h"
#include "batch/picture_scale.h"
#include "batch/rename_file.h"
#include "scenario/system_error.h"

namespace {

// Frames waiting at most: enough to ride out the encoder's slower frames, few enough to bound
// the memory (about 1.5 MB a frame at scale 4, 5.8 MB at scale 8).
constexpr std::size_t kFramesQueued = 8;

// How often Add asks its caller whether to go on asking while it waits for room in the queue.
constexpr auto kAskEvery = std::chrono::milliseconds(20);

QString SystemReason(int error) {
  return QString::fromLocal8Bit(SystemErrorText(error));
}

// How ffmpeg ended, with the last line it printed.
QString Ended(const std::string& ended, const std::string& lastLine) {
  QString text = QStringLiteral("ffmpeg %1").arg(QString::fromLocal8Bit(ended));
  if (!lastLine.empty()) text += QStringLiteral(": ") + QString::fromLocal8Bit(lastLine);
  return text;
}

}  // namespace

AnimationWriter::AnimationWriter(AnimationSettings settings)
    : settings_(std::move(settings)),
      frame_(FrameSize(settings_.format, settings_.picture * settings_.scale)),
      queue_(kFramesQueued) {}

AnimationWriter::~AnimationWriter() {
  Abandon();
}

QString AnimationWriter::Start() {
  const std::string program = FindOnPath("ffmpeg");
  if (program.empty()) return QStringLiteral("ffmpeg is not on PATH");
  cancel_.Reset(eventfd(0, EFD_CLOEXEC));
  if (!cancel_.Open()) return SystemReason(errno);
  // An absolute path, so that the argument cannot start with '-'.
  const QString absolute = QFileInfo(settings_.target).absoluteFilePath();
  if (QString failed = MakeTemporaryBeside(absolute, temporary_); !failed.isEmpty()) return failed;
  const std::string failed = ffmpeg_.Start(
      program, FfmpegArguments(settings_.format, frame_, settings_.fps, temporary_.toStdString()));
  if (!failed.empty()) {
    ::unlink(temporary_.constData());
    return QStringLiteral("could not start %1: %2")
        .arg(QString::fromLocal8Bit(program), QString::fromLocal8Bit(failed));
  }
  started_ = true;
  thread_ = std::thread([this] { Run(); });
  return {};
}

QString AnimationWriter::Add(const QImage& picture, const std::function<bool()>& keepAsking) {
  if (QString failed = Failure(); !failed.isEmpty()) return failed;
  QImage frame;
  AnimationFrame(picture, settings_.scale, frame_, frame);
  // Refused only once a failure aborted the queue.
  bool asking = static_cast<bool>(keepAsking);
  for (;;) {
    if (!asking) {
      if (!queue_.Push(std::move(frame))) return Failure();
      break;
    }
    const auto pushed = queue_.PushFor(std::move(frame), kAskEvery);
    if (pushed == BoundedQueue<QImage>::Pushed::Ended) return Failure();
    if (pushed == BoundedQueue<QImage>::Pushed::Queued) break;
    asking = keepAsking();
  }
  ++frames_;
  return {};
}

void AnimationWriter::Run() {
  QImage frame;
  // Until the queue is closed and empty, or aborted by a failure.
  while (queue_.Pop(frame)) {
    // RGB32's rows have no padding: the frame's bytes are the whole bgr0 frame.
    const int error = ffmpeg_.Write(reinterpret_cast<const char*>(frame.constBits()),
                                    static_cast<std::size_t>(frame.sizeInBytes()), cancel_.Get());
    if (error == ECANCELED) {
      Fail(QStringLiteral("the animation was abandoned"));
    } else if (error == EPIPE) {
      // ffmpeg stopped reading: it failed, and says why in its last line.
      const std::string ended = ffmpeg_.Wait();
      Fail(ended.empty() ? QStringLiteral("ffmpeg stopped reading the frames")
                         : Ended(ended, ffmpeg_.LastErrorLine()));
    } else if (error != 0) {
      Fail(SystemReason(error));
    }
  }
}

void AnimationWriter::Fail(const QString& why) {
  {
    std::unique_lock lock(mutex_);
    if (failure_.isEmpty()) failure_ = why;
  }
  // Set first, so that an Add the abort refuses finds it.
  queue_.Abort();
}

QString AnimationWriter::Failure() {
  std::unique_lock lock(mutex_);
  return failure_;
}

QString AnimationWriter::Finish() {
  if (QString failed = Complete(); !failed.isEmpty()) return failed;
  return Publish();
}

QString AnimationWriter::Complete() {
  if (!started_ || done_) return failure_;
  queue_.Close();
  thread_.join();
  done_ = true;
  QString failure = failure_;
  if (failure.isEmpty()) {
    const std::string ended = ffmpeg_.Wait();
    if (!ended.empty()) failure = Ended(ended, ffmpeg_.LastErrorLine());
  }
  if (failure.isEmpty()) {
    completed_ = true;
    return {};
  }
  ffmpeg_.Kill();
  ::unlink(temporary_.constData());
  failure_ = failure;
  return failure;
}

QString AnimationWriter::Publish() {
  if (!completed_) return failure_.isEmpty() ? QStringLiteral("not finished") : failure_;
  completed_ = false;
  const QByteArray target = QFile::encodeName(QFileInfo(settings_.target).absoluteFilePath());
  if (::rename(temporary_.constData(), target.constData()) == 0) return {};
  failure_ = SystemReason(errno);
  ::unlink(temporary_.constData());
  return failure_;
}

void AnimationWriter::Abandon() {
  if (completed_) {
    // Finished, but not to be published.
    completed_ = false;
    ::unlink(temporary_.constData());
    return;
  }
  if (!started_ || done_) return;
  Fail(QStringLiteral("the animation was abandoned"));
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t woken = ::write(cancel_.Get(), &one, sizeof one);
  thread_.join();
  done_ = true;
  ffmpeg_.Kill();
  ::unlink(temporary_.constData());
}

QString AnimationReplaced(const BatchOptions& options, const Wording& wording) {
  if (options.animation.empty()) return {};
  std::error_code error;
  const auto status = std::filesystem::symlink_status(options.animation, error);
  if (error || status.type() == std::filesystem::file_type::not_found) return {};
  return QString::fromStdString(wording.Value("--animation", options.animation) +
                                " exists and would be replaced; " + wording.Give("--force") +
                                " to replace it, or choose another " +
                                wording.Refer("--animation", "file"));
}

QString StartAnimation(const BatchOptions& options, QSize picture,
                       std::unique_ptr<AnimationWriter>& writer) {
  const QString target = QString::fromStdString(options.animation);
  const std::optional<AnimationFormat> format = AnimationFormatOf(options.animation);
  if (!format) return QStringLiteral("--animation \"%1\": not a known format").arg(target);
  AnimationSettings settings;
  settings.target = target;
  settings.format = *format;
  settings.fps = options.fps > 0 ? options.fps : kDefaultFps;
  settings.scale = options.scale > 0 ? options.scale : kDefaultAnimationScale;
  settings.picture = picture;
  writer = std::make_unique<AnimationWriter>(settings);
  if (const QString failed = writer->Start(); !failed.isEmpty()) {
    writer.reset();
    return QStringLiteral("could not write \"%1\": %2").arg(target, failed);
  }
  return {};
}

QByteArray CsvCell(const QString& text) {
  QByteArray cell = text.toUtf8();
  if (!cell.contains(',') && !cell.contains('"') && !cell.contains('\n') && !cell.contains('\r'))
    return cell;
  cell.replace('"', "\"\"");
  return '"' + cell + '"';
}
