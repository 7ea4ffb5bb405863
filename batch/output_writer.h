// Writes a batch run's outputs on a thread of its own, so that the steps go on while a field is
// turned into text and a picture and written: the stepping thread only copies the field. No
// write waits for the disk (see rename_file.h), so one thread keeps up; a second would only take
// turns on the stepping thread's core.
#pragma once

#include <QString>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "batch/animation_writer.h"
#include "batch/bounded_queue.h"
#include "batch/rename_file.h"
#include "scenario/scenario_player.h"

// What the stepping thread copies for one output step: the field as it was at that step, and
// whatever else of the picture a session's actions changed since the last output: the flow's
// arrows and the open slices. Without such actions only the field changes as a run steps.
struct OutputSnapshot {
  int step = 0;
  double time = 0.0;
  std::vector<double> temp;  // Temp's used cells, row-major
  // Plain flags beside the vectors: GCC 12 and 14 warn falsely (-Wmaybe-uninitialized) about
  // an optional vector moved through the queue.
  bool flowChanged = false;
  std::vector<double> velocity;  // with flowChanged: VelX's used cells, then VelY's
  bool slicesChanged = false;
  std::vector<SliceRecord> slices;  // with slicesChanged: the open slices, as ScenarioRun has them
};

// What each output step writes besides its line of the run record: by default the field's CSV,
// its picture and the slices' tables, as a run without --animation does.
struct OutputPlan {
  bool fieldFiles = true;                      // the field's CSV and PNG and the slices' tables
  int pictureScale = 1;                        // the PNG's pixels a cell, across and down
  std::unique_ptr<AnimationWriter> animation;  // started, or none
  QByteArray animationCell;                    // the animation as the record's lines name it
  qint64 outputs = 0;  // the outputs the run writes in all, for the room check; 0: no check
};

class OutputWriter {
 public:
  // Writes into `folder` the outputs of a run of `steps` steps of `run`, whose slices take
  // `sliceSlots` slots in all, as it is now apart from what each output brings. The run record is
  // written at once with `recordHead` alone, and gets a line per output as soon as that output's
  // files are whole: a run that is killed leaves a record of exactly the outputs it wrote. With
  // an animation in `plan`, each output's picture is its next frame; once the animation is
  // whole under its name, the record is replaced by one whose lines end in the animation's name
  // and that frame's number (0 for the first), so that no record names an animation that is not
  // there. With `plan.outputs`, each output is followed by a look at the file system's room:
  // when the outputs still to write, at the largest output's size so far, would not fit, the run
  // fails there, its outputs so far whole.
  OutputWriter(QString folder, int steps, int sliceSlots, const ScenarioRun& run,
               QByteArray recordHead, OutputPlan plan = OutputPlan());
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // A snapshot to fill for the next output: one already written, whose storage is kept, or a
  // new one.
  OutputSnapshot Spare();

  // Queues an output, waiting while a few are still being written. False once a file could not
  // be written: the outputs queued after it are dropped.
  bool Push(OutputSnapshot snapshot);

  // Waits until every queued output is written, then finishes the animation, or abandons it
  // when a file failed. Returns why the first file that failed could not be written, or an
  // empty string.
  QString Finish();

  // Whether a file could not be written, so that the run can stop at once.
  bool Failed() const { return failed_; }

  // The outputs written so far, and the room the largest of them takes on the disk (0 before
  // the first), for the progress line.
  qint64 Written() const { return written_; }
  qint64 OutputSize() const { return largest_; }

 private:
  struct Scratch;
  void Run();
  bool WriteOne(const OutputSnapshot& s, Scratch& scratch, qint64& size);
  bool CheckRoom(int step);
  void PublishAnimation(AnimationWriter& animation);
  bool Put(const QString& name, const QString& failed);
  bool Fail(const QString& message);

  const QString folder_;
  const int steps_;
  const int slices_;
  ScenarioRun frame_;     // the writing thread's copy of the run, its field set from each output
  AppendingFile record_;  // the head, then a line per output, in step order
  const QByteArray recordHead_;
  OutputPlan plan_;
  qint64 block_ = 4096;  // the file system's block: a file takes whole blocks
  std::atomic<qint64> written_{0};
  std::atomic<qint64> largest_{0};

  // A few outputs waiting to be written, and those written, kept for their storage: at most as
  // many as can be in use at once, the queue's and the one being written. A failed file aborts
  // it, so that the outputs queued after it are dropped.
  BoundedQueue<OutputSnapshot> queue_;
  std::atomic<bool> failed_{false};
  // Why the first file failed: set only by the thread that writes the files at the time, this
  // one before the writing thread starts and after it ends, that one in between.
  QString failure_;
  std::thread thread_;
};
