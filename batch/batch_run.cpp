// RunBatch: the scenario played on the model, the steps taken as the window's ticks take them,
// the outputs and the animation handed to their writers, the run record and the stop signals.
#include "batch/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <type_traits>

#include "batch/animation_writer.h"
#include "batch/batch_files.h"
#include "batch/output_writer.h"
#include "scenario/field_csv.h"
#include "scenario/overflow_advice.h"
#include "scenario/run_target.h"
#include "scenario/stop_signals.h"
#include "scenario/system_error.h"
#include "slices/slice_text.h"

namespace {

// One self-updating line on a terminal: steps done, steps per second, time left, and the
// outputs written of those the run writes, with the room the largest takes.
class Progress {
 public:
  Progress(int steps, qint64 outputs, const OutputWriter& writer, bool shown)
      : steps_(steps), outputs_(outputs), writer_(writer), shown_(shown) {}
  void At(int step) {
    if (!shown_ || (step % 64 != 0 && step != steps_)) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200) && step != steps_) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? step / seconds : 0.0;
    const double left = rate > 0 ? (steps_ - step) / rate : 0.0;
    const qint64 size = writer_.OutputSize();
    std::fprintf(
        stderr, "\rstep %d of %d, %.0f steps/s, %.0f s left, output %lld of %lld%s   ", step,
        steps_, rate, left, static_cast<long long>(writer_.Written()),
        static_cast<long long>(outputs_),
        size > 0 ? (" (" + std::to_string((size + 500) / 1000) + " KB each)").c_str() : "");
    std::fflush(stderr);
    drawn_ = true;
  }
  void End() {
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

 private:
  int steps_;
  qint64 outputs_;
  const OutputWriter& writer_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

void Say(const QString& text) {
  std::fprintf(stderr, "advection-diffusion: %s\n", text.toLocal8Bit().constData());
}

// The first lines of the run record: the command that repeats the run, which numpy and most CSV
// readers skip as a comment, then the header: the columns of the field files when the run
// writes them.
QByteArray RecordHead(const std::string& commandLine, int slices, const OutputPlan& plan) {
  QByteArray head = QByteArray("# ") + QByteArray::fromStdString(commandLine) + "\nstep,time";
  if (plan.fieldFiles) {
    head += ",field_csv,field_png";
    for (int k = 0; k < slices; ++k) head += ",slice_" + QByteArray::number(k) + "_csv";
  }
  // The animation's columns come once the animation is whole (see OutputWriter).
  return head + '\n';
}

// The model's player, noting what a session's actions change of the picture besides the field:
// the flow's arrows and the open slices. The next output carries those along.
struct BatchPlayer {
  ModelPlayer model;
  bool flowChanged = false;
  bool slicesChanged = false;

  template <typename Action>
  void Play(const Action& a) {
    model.Play(a);
    if constexpr (std::is_same_v<Action, ChooseFlow>) flowChanged = true;
    if constexpr (std::is_same_v<Action, Slice> || std::is_same_v<Action, CloseSlice>)
      slicesChanged = true;
  }
  void Play(const LoadField& a, const std::vector<double>& values) { model.Play(a, values); }
};

// The output of the run's present state, queued on `writer`: a copy of the field and its time,
// taken between two steps, and of whatever else of the picture changed since the last output,
// in a snapshot whose storage the writer is done with.
bool PushOutput(OutputWriter& writer, const ScenarioRun& run, BatchPlayer& changes, int step) {
  OutputSnapshot snapshot = writer.Spare();
  snapshot.step = step;
  snapshot.time = run.state->Time;
  UsedTempInto(*run.state, snapshot.temp);
  snapshot.flowChanged = changes.flowChanged;
  if (changes.flowChanged) UsedVelocityInto(*run.state, snapshot.velocity);
  snapshot.slicesChanged = changes.slicesChanged;
  if (changes.slicesChanged) snapshot.slices = run.slices;
  changes.flowChanged = changes.slicesChanged = false;
  return writer.Push(std::move(snapshot));
}

}  // namespace

int RunBatch(const ParsedArgs& args, const ScenarioFields& fields, const std::string& commandLine) {
  ScenarioRun run;
  ScenarioCursor cursor = PlayScenario(args.scenario, fields, run);
  BatchPlayer player{ModelPlayer(run)};
  const BatchOptions& options = args.batch;
  // Every slot the session's slices take, closed ones included, has its column in the record.
  const int slices = SlotsUsed(args.scenario);
  const QString folder =
      options.output.empty() ? QStringLiteral(".") : QString::fromStdString(options.output);
  // The output folder as a message names it: the option and its value, or the current folder.
  const QString folderNamed =
      options.output.empty()
          ? QStringLiteral("the current folder")
          : QStringLiteral("--output %1").arg(QString::fromStdString(QuotedValue(options.output)));
  const QString animationNamed =
      QStringLiteral("--animation %1").arg(QString::fromStdString(QuotedValue(options.animation)));

  // Every target is checked before anything is made, replaced or removed: a target that is a
  // folder (or, for --output, not one), or whose folder is missing or cannot be written.
  const std::string folderPath = QFile::encodeName(folder).toStdString();
  if (const auto fault = TargetFault(folderPath, TargetKind::Folder)) {
    Say(QStringLiteral("%1: %2").arg(folderNamed, QString::fromStdString(*fault)));
    return BatchWriteFailed;
  }
  if (!options.animation.empty()) {
    if (const auto fault = TargetFault(options.animation, TargetKind::File)) {
      Say(QStringLiteral("%1: %2").arg(animationNamed, QString::fromStdString(*fault)));
      return BatchWriteFailed;
    }
  }
  // Held until the run ends, so that no other run writes into the folder or the animation at
  // the same time, even with --force.
  TargetLock folderLock, animationLock;
  if (!options.animation.empty() && !animationLock.Hold(options.animation, TargetKind::File)) {
    Say(QStringLiteral("%1: %2").arg(animationNamed,
                                     QString::fromStdString(TargetBusy(TargetKind::File))));
    return BatchWriteFailed;
  }
  if (::mkdir(folderPath.c_str(), 0777) != 0 && errno != EEXIST) {
    Say(QStringLiteral("%1: could not make the folder: %2")
            .arg(folderNamed, QString::fromLocal8Bit(SystemErrorText(errno))));
    return BatchWriteFailed;
  }
  if (!folderLock.Hold(folderPath, TargetKind::Folder)) {
    Say(QStringLiteral("%1: %2").arg(folderNamed,
                                     QString::fromStdString(TargetBusy(TargetKind::Folder))));
    return BatchWriteFailed;
  }
  // With --animation alone, the run writes the animation and its record only; with --output
  // too, the field files as well.
  OutputPlan plan;
  plan.fieldFiles = options.animation.empty() || !options.output.empty();
  plan.pictureScale = options.scale > 0 ? options.scale : kDefaultPictureScale;
  plan.outputs = OutputCount(options.steps, options.every);
  if (!options.force) {
    const QString replaced =
        FirstFileReplaced(folder, options.steps, options.every, slices, plan.fieldFiles);
    if (!replaced.isEmpty()) {
      Say(QStringLiteral("\"%1\" exists and would be replaced; give --force to replace it, or "
                         "choose another --output folder")
              .arg(QDir(folder).filePath(replaced)));
      return BatchWriteFailed;
    }
    if (const QString refused = AnimationReplaced(options); !refused.isEmpty()) {
      Say(refused);
      return BatchWriteFailed;
    }
  } else if (const QString failed =
                 RemoveEarlierRun(folder, options.steps, options.every, slices, plan.fieldFiles,
                                  QString::fromStdString(options.animation));
             !failed.isEmpty()) {
    Say(QStringLiteral("could not remove the earlier run's file %1").arg(failed));
    return BatchWriteFailed;
  }
  if (!options.animation.empty()) {
    const QSize picture(run.state->NX + 1, run.state->NY + 1);
    if (const QString failed = StartAnimation(options, picture, plan.animation);
        !failed.isEmpty()) {
      Say(failed);
      return BatchWriteFailed;
    }
    plan.animationCell = CsvCell(QString::fromStdString(options.animation));
  }

  // SIGINT, SIGTERM and SIGHUP (the terminal closed) end the run after the step in progress,
  // never inside a file's writing.
  const StopSignals stopOnSignal(StopSignals::Calls::Interrupted);
  const QByteArray head = RecordHead(commandLine, slices, plan);
  const qint64 outputs = plan.outputs;
  OutputWriter writer(folder, options.steps, slices, run, head, std::move(plan));
  Progress progress(options.steps, outputs, writer, !options.quiet && isatty(STDERR_FILENO) != 0);
  if (!options.quiet && isatty(STDERR_FILENO) != 0)
    Say(QStringLiteral("%1 %2 to write into \"%3\"%4")
            .arg(outputs)
            .arg(outputs == 1 ? QStringLiteral("output") : QStringLiteral("outputs"))
            .arg(folder)
            .arg(options.every > 0 ? QStringLiteral(", at step 0, every %1 steps and at step %2")
                                         .arg(options.every)
                                         .arg(options.steps)
                                   : QStringLiteral(", at step %1").arg(options.steps)));
  // The outputs of the present state after `step` steps, unless an output step has written
  // them already.
  auto output = [&](int step) {
    return !IsOutputStep(step, options.steps, options.every) ||
           PushOutput(writer, run, player, step);
  };
  int status = output(0) ? BatchDone : BatchWriteFailed;
  int done = 0;
  while (status == BatchDone && done < options.steps) {
    // A file that could not be written, or no room for the rest, stops the run at once.
    if (writer.Failed()) {
      status = BatchWriteFailed;
      break;
    }
    if (StopSignals::Signal() != 0) {
      // A stopped run keeps its last state, from which --field can go on.
      status = BatchInterrupted + StopSignals::Signal();
      if (!IsOutputStep(done, options.steps, options.every)) PushOutput(writer, run, player, done);
      break;
    }
    try {
      StepRun(run);
    } catch (const StepOverflowError&) {
      // The field is as it was before the failed step: its outputs are written, unless they
      // already were.
      if (IsOutputStep(done, options.steps, options.every) || PushOutput(writer, run, player, done))
        status = BatchOverflow;
      else
        status = BatchWriteFailed;
      break;
    }
    ++done;
    progress.At(done);
    // A session's actions due at this step come before its outputs, as the window applies them
    // when the step's tick is done.
    if (cursor.Pending()) cursor.PlayDue(done, player);
    if (!output(done)) status = BatchWriteFailed;
  }
  progress.End();
  const QString failure = writer.Finish();
  if (!failure.isEmpty()) {
    Say(failure);
    if (status < BatchInterrupted) status = BatchWriteFailed;
  }
  if (status == BatchOverflow) {
    Say(QStringLiteral("step %1 at time %2 would overflow; the run stopped before it, and its "
                       "last outputs hold the field after step %3")
            .arg(done + 1)
            .arg(QString::fromStdString(ExactRealText(run.state->Time)))
            .arg(done));
    const QString last = QDir(folder).filePath(NamesAt(done, options.steps, 0).fieldCsv);
    std::fprintf(stderr, "%s\n",
                 BatchOverflowAdvice(run.scheme, QuotedValue(last.toStdString())).c_str());
  }
  if (status >= BatchInterrupted)
    Say(QStringLiteral("interrupted after step %1 of %2%3")
            .arg(done)
            .arg(options.steps)
            .arg(failure.isEmpty()
                     ? QStringLiteral("; the outputs of step %1 are written").arg(done)
                     : QString()));
  return status;
}
