// Times a batch run against the bare step kernel in one run: the same scenario stepped N times
// by FieldState::TimeStep alone, by a batch run that writes only its last output, and by one
// that writes its outputs every 100 steps, into an empty folder and then over its own files.
// Each round runs all four one after another, and each ratio is the median of the rounds' own
// ratios, which the machine's slower and faster moments affect least. Before it reports, it
// checks that both batch runs' last fields, read back from their CSV, are the bare kernel's to
// the last bit, and that the last picture of the run with outputs every 100 steps reads back as
// the bare kernel's field picture. Then the animation case (animation_case.h), which --case
// chooses alone or skips.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/field_picture.h"
#include "bench/animation_case.h"
#include "scenario/field_csv.h"
#include "scenario/scenario_player.h"

namespace {

// The scenario of every run; --scheme chooses its scheme.
std::vector<std::string> ScenarioFor(const std::string& scheme) {
  return {"--flow", "swirl", "--deposit", "40,75", "--slice", "0,75,150,75", "--scheme", scheme};
}

ParsedArgs Parse(const std::vector<std::string>& args) {
  auto parsed = ParseScenarioArgs(args);
  if (!std::holds_alternative<ParsedArgs>(parsed)) {
    std::fprintf(stderr, "batch_bench: %s\n", std::get<UsageError>(parsed).message.c_str());
    std::exit(2);
  }
  return std::get<ParsedArgs>(parsed);
}

double Seconds(const std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

// The times of one round, whose runs follow one another closely enough to share the machine's
// state of the moment.
struct Round {
  double bare = 0, last = 0, every = 0, replacing = 0;
};

int main(int argc, char** argv) {
  int steps = 100000;
  int rounds = 5;
  std::string scheme = "lax-wendroff";
  std::string only = "all";
  AnimationCaseOptions animation;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--steps") == 0) steps = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--scheme") == 0) scheme = argv[i + 1];
    if (std::strcmp(argv[i], "--case") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--frames") == 0) animation.frames = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--long-steps") == 0) animation.longSteps = std::atoi(argv[i + 1]);
  }
  if (steps < 100 || rounds < 1 || animation.frames < 2 || animation.longSteps < 10 ||
      (only != "all" && only != "batch" && only != "animation")) {
    std::fprintf(stderr,
                 "usage: batch_bench [--steps N (>= 100)] [--rounds R] [--scheme upwind|"
                 "lax-wendroff] [--case all|batch|animation] [--frames F (>= 2)] "
                 "[--long-steps N (>= 10)]\n");
    return 2;
  }
  animation.rounds = rounds;
  animation.scenario = ScenarioFor(scheme);
  if (only == "animation") return RunAnimationCase(animation);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::vector<std::string> base = {"--batch", "--steps", std::to_string(steps), "--quiet",
                                   "--force"};
  const std::vector<std::string> scenario = ScenarioFor(scheme);
  base.insert(base.end(), scenario.begin(), scenario.end());
  std::vector<std::string> quietArgs = base, everyArgs = base;
  quietArgs.insert(quietArgs.end(), {"--output", dir.filePath("last").toStdString()});
  everyArgs.insert(everyArgs.end(),
                   {"--output", dir.filePath("every").toStdString(), "--every", "100"});
  const ParsedArgs last = Parse(quietArgs), every = Parse(everyArgs);
  const ScenarioFields noFields;

  std::vector<Round> times;
  ScenarioRun kernel;
  for (int round = 0; round < rounds; ++round) {
    Round t;
    PlayScenario(last.scenario, noFields, kernel);
    FieldState& s = *kernel.state;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
      const double dt = s.TimeStep(kernel.scheme);
      s.Time += dt;
    }
    t.bare = Seconds(start);

    start = std::chrono::steady_clock::now();
    if (RunBatch(last, noFields, "batch_bench") != BatchDone) return 1;
    t.last = Seconds(start);

    // Into an empty folder, as a new run writes; then again over those files, which the file
    // system must free as they are replaced.
    QDir(dir.filePath("every")).removeRecursively();
    start = std::chrono::steady_clock::now();
    if (RunBatch(every, noFields, "batch_bench") != BatchDone) return 1;
    t.every = Seconds(start);
    start = std::chrono::steady_clock::now();
    if (RunBatch(every, noFields, "batch_bench") != BatchDone) return 1;
    t.replacing = Seconds(start);
    times.push_back(t);
  }

  // The batch run's last field is the bare kernel's, read back from its CSV; so is the run with
  // outputs every 100 steps, whose last picture reads back as the kernel's.
  const FieldState& s = *kernel.state;
  for (const char* folder : {"last", "every"}) {
    std::vector<double> values;
    const std::string lastCsv = QDir(dir.filePath(QLatin1String(folder)))
                                    .filePath(QStringLiteral("field-%1.csv").arg(steps))
                                    .toStdString();
    if (auto fault = ReadFieldCsvFile(lastCsv, s.NY + 1, s.NX + 1, values)) {
      std::printf("FAILED: %s\n", FieldCsvMessage(lastCsv, *fault).c_str());
      return 1;
    }
    for (int r = 0; r <= s.NY; ++r) {
      if (std::memcmp(&values[static_cast<std::size_t>(r) * (s.NX + 1)], s.Temp[r].data(),
                      sizeof(double) * (s.NX + 1)) != 0) {
        std::printf("FAILED: %s differs from the bare kernel's field on row %d\n", lastCsv.c_str(),
                    r);
        return 1;
      }
    }
  }

  const QString lastPng =
      QDir(dir.filePath("every")).filePath(QStringLiteral("field-%1.png").arg(steps));
  if (QImage(lastPng).convertToFormat(QImage::Format_RGB32) != FieldPictureOf(kernel)) {
    std::printf("FAILED: %s does not read back as the bare kernel's field picture\n",
                lastPng.toUtf8().constData());
    return 1;
  }

  auto median = [&times](auto of) {
    std::vector<double> v;
    for (const Round& t : times) v.push_back(of(t));
    return Median(v);
  };
  std::printf(
      "%s, %d steps, median of %d rounds (s): bare kernel %.3f, batch %.3f, batch with "
      "outputs every 100 steps %.3f, the same replacing its files %.3f\n",
      scheme.c_str(), steps, rounds, median([](const Round& t) { return t.bare; }),
      median([](const Round& t) { return t.last; }), median([](const Round& t) { return t.every; }),
      median([](const Round& t) { return t.replacing; }));
  std::printf("\nRatios from this run (each the median of the rounds' own ratios):\n");
  const double rate = median([](const Round& t) { return t.bare / t.last; });
  const double extra = median([](const Round& t) { return t.every / t.last - 1.0; });
  const double replacing = median([](const Round& t) { return t.replacing / t.last - 1.0; });
  std::printf("  %-58s %6.2f  (target >= 0.90) %s\n", "batch rate / bare kernel rate", rate,
              rate >= 0.9 ? "ok" : "MISSED");
  std::printf("  %-58s %5.1f%%  (target < 10%%) %s\n", "extra time of outputs every 100 steps",
              100.0 * extra, extra < 0.1 ? "ok" : "MISSED");
  std::printf("  %-58s %5.1f%%\n", "the same, replacing an earlier run's files (--force)",
              100.0 * replacing);
  return only == "batch" ? 0 : RunAnimationCase(animation);
}
