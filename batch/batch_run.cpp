#include "batch/batch_run.h"

#include <unistd.h>

#include <QDir>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "batch/batch_files.h"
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

// Writes the outputs of the run's present state; appends its line to the run record.
class Outputs {
 public:
  Outputs(const ParsedArgs& args, const ScenarioRun& run, const std::string& commandLine)
      : args_(args),
        run_(run),
        folder_(args.batch.output.empty() ? QStringLiteral(".")
                                          : QString::fromStdString(args.batch.output)) {
    // The first line repeats the run; numpy and most CSV readers skip it as a comment.
    record_ = QByteArray("# ") + QByteArray::fromStdString(commandLine) +
              "\nstep,time,field_csv,field_png";
    for (std::size_t k = 0; k < run.slices.size(); ++k)
      record_ += ",slice_" + QByteArray::number(static_cast<int>(k)) + "_csv";
    record_ += '\n';
  }

  const QString& Folder() const { return folder_; }

  // False, after saying why, when a file could not be written.
  bool Write(int step) {
    const FieldState& s = *run_.state;
    const OutputNames names =
        NamesAt(step, args_.batch.steps, static_cast<int>(run_.slices.size()));
    if (!Put(names.fieldCsv, QByteArray::fromStdString(FieldCsvText(s)))) return false;
    if (!PutPng(names.fieldPng, FieldPictureOf(run_))) return false;
    for (std::size_t k = 0; k < run_.slices.size(); ++k) {
      const std::string table = SliceTableText(SampleSlice(run_.slices[k], s), ',');
      if (!Put(names.sliceCsv[k], QByteArray::fromStdString(table))) return false;
    }
    record_ += QByteArray::number(step) + ',' + QByteArray::fromStdString(ExactRealText(s.Time)) +
               ',' + names.fieldCsv.toUtf8() + ',' + names.fieldPng.toUtf8();
    for (const QString& slice : names.sliceCsv) record_ += ',' + slice.toUtf8();
    record_ += '\n';
    return true;
  }

  bool WriteRecord() { return Put(QLatin1String(RunRecordName), record_); }

 private:
  QString PathOf(const QString& name) const { return QDir(folder_).filePath(name); }
  bool Report(const QString& name, const QString& failed) {
    if (failed.isEmpty()) return true;
    Say(QStringLiteral("could not write \"%1\": %2").arg(PathOf(name), failed));
    return false;
  }
  bool Put(const QString& name, const QByteArray& bytes) {
    return Report(name, WriteWhole(PathOf(name), bytes));
  }
  bool PutPng(const QString& name, const QImage& picture) {
    return Report(name, WritePng(PathOf(name), picture));
  }

  const ParsedArgs& args_;
  const ScenarioRun& run_;
  QString folder_;
  QByteArray record_;
};

}  // namespace

QImage FieldPictureOf(const ScenarioRun& run) {
  const FieldState& s = *run.state;
  QImage picture = CreatePicture(s.NX + 1, s.NY + 1);
  ComposeFieldPicture(picture, s, SliceLines(run.slices), [](const SliceLine&) {});
  return picture;
}

int RunBatch(const ParsedArgs& args, const ScenarioFields& fields, const std::string& commandLine) {
  ScenarioRun run;
  PlayScenario(args.scenario, fields, run);
  Outputs outputs(args, run, commandLine);
  const BatchOptions& options = args.batch;
  const int slices = static_cast<int>(run.slices.size());

  if (!QDir().mkpath(outputs.Folder())) {
    Say(QStringLiteral("could not make the output folder \"%1\"").arg(outputs.Folder()));
    return BatchWriteFailed;
  }
  if (!options.force) {
    const QString replaced =
        FirstFileReplaced(outputs.Folder(), options.steps, options.every, slices);
    if (!replaced.isEmpty()) {
      Say(QStringLiteral("\"%1\" exists and would be replaced; give --force to replace it, or "
                         "choose another --output folder")
              .arg(QDir(outputs.Folder()).filePath(replaced)));
      return BatchWriteFailed;
    }
  }

  StopSignals stopOnSignal;
  Progress progress(options.steps, !options.quiet && isatty(STDERR_FILENO) != 0);
  int status = BatchDone;
  int done = 0;
  if (IsOutputStep(0, options.steps, options.every) && !outputs.Write(0)) status = BatchWriteFailed;
  while (status == BatchDone && done < options.steps) {
    if (stopSignal != 0) {
      status = BatchInterrupted + stopSignal;
      break;
    }
    try {
      StepRun(run);
    } catch (const StepOverflowError&) {
      progress.End();
      if (!IsOutputStep(done, options.steps, options.every) && !outputs.Write(done)) {
        status = BatchWriteFailed;
        break;
      }
      Say(QStringLiteral("step %1 at time %2 would overflow; the run stopped before it.")
              .arg(done + 1)
              .arg(QString::fromStdString(ExactRealText(run.state->Time))));
      std::fprintf(stderr, "%s\n", OverflowAdvice(run.scheme).c_str());
      status = BatchOverflow;
      break;
    }
    ++done;
    progress.At(done);
    if (IsOutputStep(done, options.steps, options.every) && !outputs.Write(done))
      status = BatchWriteFailed;
  }
  progress.End();
  if (!outputs.WriteRecord() && status == BatchDone) status = BatchWriteFailed;
  if (status >= BatchInterrupted)
    Say(QStringLiteral("interrupted after step %1 of %2").arg(done).arg(options.steps));
  return status;
}
