// The animation of a batch run (--animation): the field picture of every output step, magnified,
// as one frame, fed to ffmpeg on a thread of its own, so that neither the steps nor the other
// outputs wait for the encoder while its queue of frames has room. ffmpeg writes a hidden
// temporary file beside the target (named as rename_file.h names its own), which is renamed
// over the target only once ffmpeg has finished it with exit status 0; whatever fails, no part of
// an animation is left under its name or beside it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "batch/bounded_queue.h"
#include "batch/ffmpeg_process.h"
#include "cli/animation_format.h"
#include "cli/scenario_args.h"
#include "scenario/wording.h"

struct AnimationSettings {
  QString target;  // the file to write, as --animation gave it
  AnimationFormat format = AnimationFormat::Mkv;
  int fps = kDefaultFps;
  int scale = kDefaultAnimationScale;
  QSize picture;  // the size of the pictures it is given
};

class AnimationWriter {
 public:
  explicit AnimationWriter(AnimationSettings settings);
  ~AnimationWriter();  // abandons an animation that was not finished
  AnimationWriter(const AnimationWriter&) = delete;
  AnimationWriter& operator=(const AnimationWriter&) = delete;

  // Makes the temporary file and starts ffmpeg, found on PATH, writing into it. An empty result
  // means started; otherwise why not.
  QString Start();

  // Queues `picture` (Format_RGB32, of the settings' size), magnified, as the next frame,
  // waiting only while the queue is full. An empty result means queued; otherwise why this frame
  // or an earlier one could not be written (ffmpeg's last error line among it), and no frame is
  // taken after that. While it waits, `keepAsking` (when given) is called about every 20 ms, so
  // that the caller notices an interrupt while the encoder is slow or stalled; once it returns
  // false it is not called again, and the frame is still queued once there is room.
  QString Add(const QImage& picture, const std::function<bool()>& keepAsking = {});

  // The frames queued so far.
  int Frames() const { return frames_; }

  // The file it writes, as --animation gave it.
  const QString& Target() const { return settings_.target; }

  // Ends the frames, so that ffmpeg finishes the file, waits for it and, when it exited with
  // status 0, renames the file to the target. An empty result means written; otherwise why not,
  // and nothing is left. The same as Complete, then Publish.
  QString Finish();

  // Ends the frames and waits for ffmpeg to finish the file, still under its temporary name. An
  // empty result means finished, ready for Publish; otherwise why not, and nothing is left.
  QString Complete();

  // Renames the finished file to the target. An empty result means done; otherwise why not, and
  // nothing is left.
  QString Publish();

  // Stops ffmpeg at once and removes its file: for a run that failed.
  void Abandon();

 private:
  void Run();
  void Fail(const QString& why);  // the first failure is kept, and the queue aborted
  QString Failure();

  const AnimationSettings settings_;
  const QSize frame_;
  QByteArray temporary_;  // the file ffmpeg writes, absolute
  PipedProcess ffmpeg_;
  OwnedFd cancel_;  // an eventfd that, once written, cancels a write waiting for ffmpeg
  int frames_ = 0;

  // The frames waiting for ffmpeg; a failure aborts it, so that the frames queued after it are
  // dropped and no frame is taken after it.
  BoundedQueue<QImage> queue_;
  std::mutex mutex_;  // guards failure_, which both threads set
  QString failure_;   // why the animation failed, or an empty string
  bool started_ = false;
  bool done_ = false;
  bool completed_ = false;  // ffmpeg finished the file with status 0; it waits for Publish
  std::thread thread_;
};

// For a run of `options` without --force: the refusal when its animation's file exists, or an
// empty string; `wording` names the file and the options.
QString AnimationReplaced(const BatchOptions& options,
                          const Wording& wording = CommandLineWording());

// For a run of `options` with --animation, of pictures of `picture` size: starts the animation
// in `writer`, in the folder it names, which is there (see TargetFault). An empty result means
// started; otherwise the message that says why not.
QString StartAnimation(const BatchOptions& options, QSize picture,
                       std::unique_ptr<AnimationWriter>& writer);

// `text` as one cell of a CSV line: as it is, or in double quotes (each '"' doubled) when it
// holds a comma, a quote or a line break.
QByteArray CsvCell(const QString& text);
