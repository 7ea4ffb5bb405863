// Simulation::Animate: the steps with the field picture of every output step fed to the animation
// writer that --animation uses, its file checked, held and replaced as a batch run's is.
#include <QSize>

#include "batch/animation_writer.h"
#include "batch/batch_files.h"
#include "batch/field_picture.h"
#include "batch/simulation.h"
#include "cli/scenario_args.h"
#include "scenario/quoted_value.h"
#include "scenario/run_target.h"

namespace {

// The call's parameters, each naming the option it gives.
CallWording AnimationWording(const AnimationRequest& request) {
  CallWording wording;
  wording.Gives("--animation", {request.path})
      .Gives("--steps", {request.steps})
      .Gives("--every", {request.every})
      .Gives("--fps", {request.fps})
      .Gives("--scale", {request.scale})
      .Gives("--force", {CallValue{request.forceName, "True"}});
  return wording;
}

// The batch options of an animation, read and checked as the command line reads them, a fault
// named by `wording`.
BatchOptions AnimationOptions(const AnimationRequest& request, const Wording& wording) {
  std::vector<std::string> args = {"--batch", "--steps", request.steps.text, "--every",
                                   request.every.text};
  const std::vector<std::string> animation = JoinedIfDashed("--animation", request.path.text);
  args.insert(args.end(), animation.begin(), animation.end());
  if (request.fps.text != "0") args.insert(args.end(), {"--fps", request.fps.text});
  if (request.scale.text != "0") args.insert(args.end(), {"--scale", request.scale.text});
  if (request.force) args.emplace_back("--force");
  ParseContext context;
  context.wording = &wording;
  auto result = ParseScenarioArgs(args, context);
  if (auto* fault = std::get_if<UsageError>(&result)) throw SimulationValueError(fault->message);
  return std::get<ParsedArgs>(result).batch;
}

}  // namespace

int Simulation::Animate(const AnimationRequest& request, const KeepGoing& keepGoing) {
  const Busy busy(*this);
  const CallWording wording = AnimationWording(request);
  const BatchOptions options = AnimationOptions(request, wording);
  const std::string named = wording.Named("--animation", options.animation) + ": ";
  if (const auto fault = TargetFault(options.animation, TargetKind::File))
    throw SimulationWriteError(named + *fault);
  TargetLock lock;
  if (!lock.Hold(options.animation, TargetKind::File))
    throw SimulationWriteError(named + TargetBusy(TargetKind::File));
  if (!options.force)
    if (const QString refused = AnimationReplaced(options, wording); !refused.isEmpty())
      throw SimulationWriteError(refused.toStdString());
  std::unique_ptr<AnimationWriter> writer;
  const QSize size(run_.state->NX + 1, run_.state->NY + 1);
  if (const QString failed = StartAnimation(options, size, writer); !failed.isEmpty())
    throw SimulationWriteError(failed.toStdString());

  // Once `keepGoing` says false it is asked no more: the steps stop and the file is finished.
  // It is asked by the steps' loop and, while a frame waits for the encoder to make room, by
  // the writer too, so that an interrupt stops the steps at once however slow the encoder is.
  bool stopped = false;
  const KeepGoing ask = [&] {
    if (!stopped) stopped = !keepGoing();
    return !stopped;
  };
  QImage picture;
  // The present state as the next frame; `asking` while the steps go on.
  auto add = [&](bool asking) {
    PaintFieldPicture(run_, picture);
    if (const QString failed = writer->Add(picture, asking ? ask : KeepGoing());
        !failed.isEmpty()) {
      writer->Abandon();
      throw SimulationWriteError("could not write " + QuotedValue(options.animation) + ": " +
                                 failed.toStdString());
    }
  };
  // A frame after `done` of the animation's steps on its output steps. Stopped while it waited,
  // the frame is queued all the same, and the steps end there.
  struct Stopped {};
  auto frame = [&](int done) {
    if (!IsOutputStep(done, options.steps, options.every)) return;
    add(true);
    if (stopped) throw Stopped{};
  };
  // Stopped early, the file still ends with the last state reached.
  auto finish = [&](int done) {
    if (!IsOutputStep(done, options.steps, options.every)) add(false);
    if (const QString failed = writer->Finish(); !failed.isEmpty())
      throw SimulationWriteError(failed.toStdString());
  };
  int done = 0;
  try {
    frame(0);
    done = Advance(options.steps, ask, [&](int d) {
      done = d;
      frame(d);
    });
  } catch (const Stopped&) {
    // The frame of `done` is queued: the file ends with it.
  } catch (const SimulationOverflow&) {
    finish(done);
    throw;
  }
  finish(done);
  return done;
}
