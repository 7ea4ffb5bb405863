// Times a batch run against the bare step kernel in one run: the same scenario stepped N times
// by FieldState::TimeStep alone, by a batch run that writes only its last output, and by one
// that writes its outputs every 100 steps, into an empty folder and then over its own files,
// once with our own PNG encoder and once with Qt's PNG writer (the two take turns at going
// first). Each round runs them all one after another, and each ratio is the median of the
// rounds' own ratios, which the machine's slower and faster moments affect least. Before it
// reports, it checks that the batch runs' last fields, read back from their CSV, are the bare
// kernel's to the last bit, and that the last pictures of the runs with outputs every 100 steps
// read back as the bare kernel's field picture.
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
#include "batch/output_writer.h"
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
  double bare = 0, last = 0;
  double every[2] = {0, 0}, replacing[2] = {0, 0};  // by PngWriter: our own, then Qt's
};

int main(int argc, char** argv) {
  int steps = 100000;
  int rounds = 5;
  std::string scheme = "lax-wendroff";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--steps") == 0) steps = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--scheme") == 0) scheme = argv[i + 1];
  }
  if (steps < 100 || rounds < 1) {
    std::fprintf(stderr,
                 "usage: batch_bench [--steps N (>= 100)] [--rounds R] [--scheme upwind|"
                 "lax-wendroff]\n");
    return 2;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::vector<std::string> base = {"--batch", "--steps", std::to_string(steps), "--quiet",
                                   "--force"};
  const std::vector<std::string> scenario = ScenarioFor(scheme);
  base.insert(base.end(), scenario.begin(), scenario.end());
  const PngWriter writers[2] = {PngWriter::Own, PngWriter::Qt};
  const QString everyFolders[2] = {dir.filePath("every"), dir.filePath("every-qt")};
  std::vector<std::string> quietArgs = base;
  quietArgs.insert(quietArgs.end(), {"--output", dir.filePath("last").toStdString()});
  const ParsedArgs last = Parse(quietArgs);
  std::vector<ParsedArgs> every;
  for (const QString& folder : everyFolders) {
    std::vector<std::string> everyArgs = base;
    everyArgs.insert(everyArgs.end(), {"--output", folder.toStdString(), "--every", "100"});
    every.push_back(Parse(everyArgs));
  }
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

    UsePngWriter(PngWriter::Own);
    start = std::chrono::steady_clock::now();
    if (RunBatch(last, noFields, "batch_bench") != BatchDone) return 1;
    t.last = Seconds(start);

    // Into an empty folder, as a new run writes; then again over those files, which the file
    // system must free as they are replaced. The two PNG writers take turns at going first.
    for (int turn = 0; turn < 2; ++turn) {
      const int w = (round + turn) % 2;
      UsePngWriter(writers[w]);
      QDir(everyFolders[w]).removeRecursively();
      start = std::chrono::steady_clock::now();
      if (RunBatch(every[w], noFields, "batch_bench") != BatchDone) return 1;
      t.every[w] = Seconds(start);
      start = std::chrono::steady_clock::now();
      if (RunBatch(every[w], noFields, "batch_bench") != BatchDone) return 1;
      t.replacing[w] = Seconds(start);
    }
    times.push_back(t);
  }

  // The batch run's last field is the bare kernel's, read back from its CSV; so are those of
  // the runs with outputs every 100 steps, whose last pictures read back as the kernel's.
  const FieldState& s = *kernel.state;
  const QImage kernelPicture = FieldPictureOf(kernel);
  for (const QString& folder : {dir.filePath("last"), everyFolders[0], everyFolders[1]}) {
    std::vector<double> values;
    const std::string lastCsv =
        QDir(folder).filePath(QStringLiteral("field-%1.csv").arg(steps)).toStdString();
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
  for (const QString& folder : everyFolders) {
    const QString lastPng = QDir(folder).filePath(QStringLiteral("field-%1.png").arg(steps));
    if (QImage(lastPng).convertToFormat(QImage::Format_RGB32) != kernelPicture) {
      std::printf("FAILED: %s does not read back as the bare kernel's field picture\n",
                  lastPng.toUtf8().constData());
      return 1;
    }
  }

  auto median = [&times](auto of) {
    std::vector<double> v;
    for (const Round& t : times) v.push_back(of(t));
    return Median(v);
  };
  std::printf(
      "%s, %d steps, median of %d rounds (s): bare kernel %.3f, batch %.3f; batch with outputs "
      "every 100 steps, our PNG encoder %.3f, Qt's PNG writer %.3f; the same replacing its files "
      "%.3f, %.3f\n",
      scheme.c_str(), steps, rounds, median([](const Round& t) { return t.bare; }),
      median([](const Round& t) { return t.last; }),
      median([](const Round& t) { return t.every[0]; }),
      median([](const Round& t) { return t.every[1]; }),
      median([](const Round& t) { return t.replacing[0]; }),
      median([](const Round& t) { return t.replacing[1]; }));
  std::printf("\nRatios from this run (each the median of the rounds' own ratios):\n");
  const double rate = median([](const Round& t) { return t.bare / t.last; });
  std::printf("  %-58s %6.2f  (target >= 0.90) %s\n", "batch rate / bare kernel rate", rate,
              rate >= 0.9 ? "ok" : "MISSED");
  const char* const writerNames[2] = {"our PNG encoder", "Qt's PNG writer"};
  for (int w = 0; w < 2; ++w) {
    const double extra = median([w](const Round& t) { return t.every[w] / t.last - 1.0; });
    const std::string label =
        std::string("extra time of outputs every 100 steps, ") + writerNames[w];
    std::printf("  %-58s %5.1f%%  (target < 10%%) %s\n", label.c_str(), 100.0 * extra,
                extra < 0.1 ? "ok" : "MISSED");
  }
  for (int w = 0; w < 2; ++w) {
    const double replacing = median([w](const Round& t) { return t.replacing[w] / t.last - 1.0; });
    const std::string label = std::string("the same replacing its files, ") + writerNames[w];
    std::printf("  %-58s %5.1f%%\n", label.c_str(), 100.0 * replacing);
  }
  return 0;
}
