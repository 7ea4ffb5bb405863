#include "batch/batch_run.h"

#include <unistd.h>

#include <QDir>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "batch/batch_files.h"
#include "batch/output_writer.h"
#include "display/pictures.h"
#include "scenario/field_csv.h"
#include "scenario/overflow_advice.h"
#include "slices/slice_text.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void NoteStop(int signal) {
  stopSignal = signal;
}

// SIGINT and SIGTERM end the run after the step in progress, never inside a file's writing.
class StopSignals {
 public:
  StopSignals() {
    stopSignal = 0;
    struct sigaction action{};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

 private:
  struct sigaction oldInt_{};
  struct sigaction oldTerm_{};
};

// The slices of a run as the field picture draws them: slot k holds slice k.
struct SliceLine {
  SliceRecord record;
  const SliceRecord& Record() const { return record; }
};
class SliceLines {
 public:
  explicit SliceLines(const std::vector<SliceRecord>& slices) {
    for (std::size_t k = 0; k < slices.size() && k < lines_.size(); ++k)
      lines_[k] = SliceLine{slices[k]};
    count_ = static_cast<int>(std::min(slices.size(), lines_.size()));
  }
  const SliceLine* At(int k) const { return k < count_ ? &lines_[k] : nullptr; }

 private:
  std::array<SliceLine, NSlices> lines_{};
  int count_ = 0;
};

// One self-updating line on a terminal: steps done, steps per second and time left.
class Progress {
 public:
  Progress(int steps, bool shown) : steps_(steps), shown_(shown) {}
  void At(int step) {
    if (!shown_ || (step % 64 != 0 && step != steps_)) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200) && step != steps_) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? step / seconds : 0.0;
    const double left = rate > 0 ? (steps_ - step) / rate : 0.0;
    std::fprintf(stderr, "\rstep %d of %d, %.0f steps/s, %.0f s left   ", step, steps_, rate, left);
    std::fflush(stderr);
    drawn_ = true;
  }
  void End() {
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

 private:
  int steps_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

void Say(const QString& text) {
  std::fprintf(stderr, "advection-diffusion: %s\n", text.toLocal8Bit().constData());
}

// The first lines of the run record: the command that repeats the run, which numpy and most CSV
// readers skip as a comment, then the header.
QByteArray RecordHead(const std::string& commandLine, int slices) {
  QByteArray head =
      QByteArray("# ") + QByteArray::fromStdString(commandLine) + "\nstep,time,field_csv,field_png";
  for (int k = 0; k < slices; ++k) head += ",slice_" + QByteArray::number(k) + "_csv";
  return head + '\n';
}

}  // namespace

void PaintFieldPicture(const ScenarioRun& run, QImage& picture) {
  const FieldState& s = *run.state;
  // Every pixel is painted, so a picture of the right size is reused as it is.
  if (picture.width() != s.NX + 1 || picture.height() != s.NY + 1 ||
      picture.format() != QImage::Format_RGB32)
    picture = CreatePicture(s.NX + 1, s.NY + 1);
  ComposeFieldPicture(picture, s, SliceLines(run.slices), [](const SliceLine&) {});
}

QImage FieldPictureOf(const ScenarioRun& run) {
  QImage picture;
  PaintFieldPicture(run, picture);
  return picture;
}

namespace {

// Fills `snapshot`, whose storage is kept from an earlier output where it has some, with what
// the output of the run's present state writes: a copy of the field, its picture and the
// slices' tables, taken between two steps.
void TakeSnapshot(const ScenarioRun& run, int step, OutputSnapshot& snapshot) {
  const FieldState& s = *run.state;
  snapshot.step = step;
  snapshot.time = s.Time;
  snapshot.rows = s.NY + 1;
  snapshot.columns = s.NX + 1;
  UsedTempInto(s, snapshot.temp);
  PaintFieldPicture(run, snapshot.picture);
  snapshot.slices.resize(run.slices.size());
  for (std::size_t k = 0; k < run.slices.size(); ++k)
    snapshot.slices[k] = SliceTableText(SampleSlice(run.slices[k], s), ',');
}

// The output of the run's present state, queued on `writer`.
bool PushOutput(OutputWriter& writer, const ScenarioRun& run, int step) {
  OutputSnapshot snapshot = writer.Spare();
  TakeSnapshot(run, step, snapshot);
  return writer.Push(std::move(snapshot));
}

}  // namespace

int RunBatch(const ParsedArgs& args, const ScenarioFields& fields, const std::string& commandLine) {
  ScenarioRun run;
  PlayScenario(args.scenario, fields, run);
  const BatchOptions& options = args.batch;
  const int slices = static_cast<int>(run.slices.size());
  const QString folder =
      options.output.empty() ? QStringLiteral(".") : QString::fromStdString(options.output);

  if (!QDir().mkpath(folder)) {
    Say(QStringLiteral("could not make the output folder \"%1\"").arg(folder));
    return BatchWriteFailed;
  }
  if (!options.force) {
    const QString replaced = FirstFileReplaced(folder, options.steps, options.every, slices);
    if (!replaced.isEmpty()) {
      Say(QStringLiteral("\"%1\" exists and would be replaced; give --force to replace it, or "
                         "choose another --output folder")
              .arg(QDir(folder).filePath(replaced)));
      return BatchWriteFailed;
    }
  }

  StopSignals stopOnSignal;
  OutputWriter writer(folder, options.steps, slices, RecordHead(commandLine, slices));
  Progress progress(options.steps, !options.quiet && isatty(STDERR_FILENO) != 0);
  auto output = [&](int step) {
    return !IsOutputStep(step, options.steps, options.every) || PushOutput(writer, run, step);
  };
  int status = output(0) ? BatchDone : BatchWriteFailed;
  int done = 0;
  while (status == BatchDone && done < options.steps) {
    if (stopSignal != 0) {
      status = BatchInterrupted + stopSignal;
      break;
    }
    try {
      StepRun(run);
    } catch (const StepOverflowError&) {
      // The field is as it was before the failed step: its outputs are written, unless they
      // already were.
      if (IsOutputStep(done, options.steps, options.every) || PushOutput(writer, run, done))
        status = BatchOverflow;
      else
        status = BatchWriteFailed;
      break;
    }
    ++done;
    progress.At(done);
    if (!output(done)) status = BatchWriteFailed;
  }
  progress.End();
  const QString failure = writer.Finish();
  if (!failure.isEmpty()) {
    Say(failure);
    if (status < BatchInterrupted) status = BatchWriteFailed;
  }
  if (status == BatchOverflow) {
    Say(QStringLiteral("step %1 at time %2 would overflow; the run stopped before it.")
            .arg(done + 1)
            .arg(QString::fromStdString(ExactRealText(run.state->Time))));
    std::fprintf(stderr, "%s\n", OverflowAdvice(run.scheme).c_str());
  }
  if (status >= BatchInterrupted)
    Say(QStringLiteral("interrupted after step %1 of %2").arg(done).arg(options.steps));
  return status;
}
