// batch_bench's animation case: the animation runs timed against the PNG runs, and each
// animation checked with ffprobe.
#include "bench/animation_case.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "batch/batch_run.h"
#include "batch/ffmpeg_command.h"
#include "batch/ffmpeg_process.h"
#include "cli/animation_format.h"
#include "scenario/scenario_player.h"

namespace {

// The vector is taken by value, so the caller's order stays as it was. nth_element puts at index
// size/2 the element a full sort would put there; for an even count this is the upper middle, so
// {1,2,3,4} gives 3. The vector needs at least one element.
double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The seconds a batch run of `args` takes; exits the program when the run fails.
double TimedRun(const std::vector<std::string>& args) {
  // A usage fault exits with status 2 and a failed run exits with 1. Timing starts after parsing,
  // so only RunBatch is measured.
  auto parsed = ParseScenarioArgs(args);
  if (!std::holds_alternative<ParsedArgs>(parsed)) {
    std::fprintf(stderr, "batch_bench: %s\n", std::get<UsageError>(parsed).message.c_str());
    std::exit(2);
  }
  const auto start = std::chrono::steady_clock::now();
  if (RunBatch(std::get<ParsedArgs>(parsed), ScenarioFields{}, "batch_bench") != BatchDone) {
    std::printf("FAILED: a batch run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "frames,width,height" of an animation as ffprobe counts and measures it, or what went wrong.
std::string Probe(const QString& path, const QString& report) {
  // Has ffprobe decode every frame of the first video stream (-count_frames) and write its frame
  // count and size as bare CSV into `report`, instead of onto the pipe.
  const std::string ffprobe = FindOnPath("ffprobe");
  if (ffprobe.empty()) return "ffprobe is not on PATH";
  PipedProcess process;
  const std::string failed =
      process.Start(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=nb_read_frames,width,height", "-of",
                              "csv=p=0", "-o", report.toStdString(), path.toStdString()});
  if (!failed.empty()) return failed;
  if (const std::string ended = process.Wait(); !ended.empty())
    return "ffprobe " + ended + ": " + process.LastErrorLine();
  QFile file(report);
  if (!file.open(QIODevice::ReadOnly)) return "no report";
  const QStringList cells = QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char(','));
  if (cells.size() != 3) return "an unreadable report";
  // The cells are taken as width, height and frame count, then put in the order CheckAnimation
  // builds its expected string: frames, width, height.
  return (cells[2] + QLatin1Char(',') + cells[0] + QLatin1Char(',') + cells[1]).toStdString();
}

// Exits the program unless the animation at `path` has `frames` frames of the size a picture
// magnified `scale` times takes in `format`.
void CheckAnimation(const QTemporaryDir& dir, const QString& path, AnimationFormat format,
                    int frames, int scale) {
  // The expected size is a 151 by 151 picture magnified `scale` times, passed through FrameSize
  // for the format; at scale 4, FrameSize gets 604 by 604.
  const QSize size = FrameSize(format, QSize(151, 151) * scale);
  const std::string want = std::to_string(frames) + "," + std::to_string(size.width()) + "," +
                           std::to_string(size.height());
  const std::string got = Probe(path, dir.filePath(QStringLiteral("probe.csv")));
  if (got != want) {
    std::printf("FAILED: %s holds %s, expected %s (frames,width,height)\n",
                path.toStdString().c_str(), got.c_str(), want.c_str());
    std::exit(1);
  }
}

}  // namespace

int RunAnimationCase(const AnimationCaseOptions& options) {
  if (FindOnPath("ffmpeg").empty()) {
    std::printf("FAILED: the animation case needs ffmpeg (scripts/setup.sh installs it)\n");
    return 1;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  // The runs with --animation alone write their record into the current folder.
  const QString before = QDir::currentPath();
  // The current folder stays changed for the whole case and is set back just before the final
  // return.
  if (!QDir::setCurrent(dir.path())) return 1;
  auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)).toStdString(); };
  // The arguments every run shares. --force lets each round write over the files the round before
  // it left.
  auto command = [&](int steps, int every, int scale) {
    std::vector<std::string> args = {
        "--batch", "--steps", std::to_string(steps), "--every", std::to_string(every), "--quiet",
        "--force", "--scale", std::to_string(scale)};
    args.insert(args.end(), options.scenario.begin(), options.scenario.end());
    return args;
  };
  // Takes `args` by value, so `base` is extended afresh for each run and never grows.
  auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
  };

  std::printf(
      "\nAnimations: %d frames a run, a frame every step, median of %d rounds; each round runs "
      "the PNG outputs alone (with their CSVs and slices, into --output), the animation alone, "
      "and both in one run:\n",
      options.frames, options.rounds);
  std::printf("  %-5s %-5s %12s %12s %12s %12s %14s %14s\n", "file", "scale", "outputs (s)",
              "anim. (s)", "both (s)", "frames/s", "anim./outputs", "both - outputs");
  const struct {
    const char* extension;
    AnimationFormat format;
    int scale;
  } cases[] = {{"mp4", AnimationFormat::Mp4, 1},
               {"mp4", AnimationFormat::Mp4, 4},
               {"gif", AnimationFormat::Gif, 1},
               {"gif", AnimationFormat::Gif, 4}};
  for (const auto& c : cases) {
    // With a frame every step, frames - 1 steps give `frames` frames, one for step 0 and one after
    // each step; 400 frames means 399 steps.
    const std::vector<std::string> base = command(options.frames - 1, 1, c.scale);
    const std::string alone = path("alone.") + c.extension;
    const std::string both = path("both.") + c.extension;
    std::vector<double> outputs, animation, together, ratio;
    for (int round = 0; round < options.rounds; ++round) {
      const double o = TimedRun(with(base, {"--output", path("outputs")}));
      const double a = TimedRun(with(base, {"--animation", alone}));
      const double b = TimedRun(with(base, {"--output", path("both"), "--animation", both}));
      outputs.push_back(o);
      animation.push_back(a);
      // `together` is what adding the animation to a run with outputs costs in the same round.
      // `ratio` compares the animation alone with the outputs alone of that round.
      together.push_back(b - o);
      ratio.push_back(a / o);
    }
    CheckAnimation(dir, QString::fromStdString(alone), c.format, options.frames, c.scale);
    CheckAnimation(dir, QString::fromStdString(both), c.format, options.frames, c.scale);
    const double a = Median(animation);
    // The "both" column is rebuilt as the median of the outputs plus the median of the added cost,
    // not the median of the combined runs. Frames per second uses the animation's median time.
    std::printf("  %-5s %-5d %12.3f %12.3f %12.3f %12.1f %13.2fx %+13.3fs\n", c.extension, c.scale,
                Median(outputs), a, Median(outputs) + Median(together), options.frames / a,
                Median(ratio), Median(together));
  }

  // The long run: a frame every 10 steps at the animation's default scale, 4.
  const int frames = options.longSteps / 10 + 1 + (options.longSteps % 10 != 0);
  const std::vector<std::string> base = command(options.longSteps, 10, kDefaultAnimationScale);
  std::vector<double> outputs, animation;
  for (int round = 0; round < options.rounds; ++round) {
    outputs.push_back(TimedRun(with(base, {"--output", path("long")})));
    animation.push_back(TimedRun(with(base, {"--animation", path("long.mp4")})));
  }
  // Each round writes over long.mp4, so only the last round's file is probed.
  CheckAnimation(dir, dir.filePath(QStringLiteral("long.mp4")), AnimationFormat::Mp4, frames,
                 kDefaultAnimationScale);
  std::printf(
      "\nA run of %d steps with a frame every 10 (%d frames) at scale %d, median of %d rounds: "
      ".mp4 alone %.3f s (target < 60 s) %s; the PNG outputs at the same steps %.3f s\n",
      options.longSteps, frames, kDefaultAnimationScale, options.rounds, Median(animation),
      Median(animation) < 60 ? "ok" : "MISSED", Median(outputs));
  // Runs before `dir` is removed, so the process no longer sits in the folder being deleted.
  QDir::setCurrent(before);
  return 0;
}
