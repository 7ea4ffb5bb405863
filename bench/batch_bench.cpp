// Times a batch run against the bare step kernel in one run: the same scenario stepped N times
// by FieldState::TimeStep alone, by a batch run that writes only its last output, and by one
// that writes its outputs every 100 steps. Rounds alternate the three, and each is timed by its
// median round. Before it reports, it checks that the batch run's last field, read back from
// its CSV, is the bare kernel's to the last bit.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_run.h"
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

int main(int argc, char** argv) {
  int steps = 100000;
  int rounds = 3;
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
  std::vector<std::string> quietArgs = base, everyArgs = base;
  quietArgs.insert(quietArgs.end(), {"--output", dir.filePath("last").toStdString()});
  everyArgs.insert(everyArgs.end(),
                   {"--output", dir.filePath("every").toStdString(), "--every", "100"});
  const ParsedArgs last = Parse(quietArgs), every = Parse(everyArgs);
  const ScenarioFields noFields;

  std::vector<double> bare, batchLast, batchEvery;
  ScenarioRun kernel;
  for (int round = 0; round < rounds; ++round) {
    PlayScenario(last.scenario, noFields, kernel);
    FieldState& s = *kernel.state;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
      const double dt = s.TimeStep(kernel.scheme);
      s.Time += dt;
    }
    bare.push_back(Seconds(start));

    start = std::chrono::steady_clock::now();
    if (RunBatch(last, noFields, "batch_bench") != BatchDone) return 1;
    batchLast.push_back(Seconds(start));

    start = std::chrono::steady_clock::now();
    if (RunBatch(every, noFields, "batch_bench") != BatchDone) return 1;
    batchEvery.push_back(Seconds(start));
  }

  // The batch run's last field is the bare kernel's, read back from its CSV.
  const FieldState& s = *kernel.state;
  std::vector<double> values;
  const std::string lastCsv =
      QDir(dir.filePath("last")).filePath(QStringLiteral("field-%1.csv").arg(steps)).toStdString();
  if (auto fault = ReadFieldCsvFile(lastCsv, s.NY + 1, s.NX + 1, values)) {
    std::printf("FAILED: %s\n", FieldCsvMessage(lastCsv, *fault).c_str());
    return 1;
  }
  for (int r = 0; r <= s.NY; ++r) {
    if (std::memcmp(&values[static_cast<std::size_t>(r) * (s.NX + 1)], s.Temp[r].data(),
                    sizeof(double) * (s.NX + 1)) != 0) {
      std::printf("FAILED: the batch run's field differs from the bare kernel's on row %d\n", r);
      return 1;
    }
  }

  const double tBare = Median(bare), tLast = Median(batchLast), tEvery = Median(batchEvery);
  std::printf(
      "%s, %d steps, median of %d rounds (s): bare kernel %.3f, batch %.3f, batch with "
      "outputs every 100 steps %.3f\n",
      scheme.c_str(), steps, rounds, tBare, tLast, tEvery);
  std::printf("\nRatios from this run:\n");
  const double rate = tBare / tLast;
  const double extra = tEvery / tLast - 1.0;
  std::printf("  %-58s %6.2f  (target >= 0.90) %s\n", "batch rate / bare kernel rate", rate,
              rate >= 0.9 ? "ok" : "MISSED");
  std::printf("  %-58s %5.1f%%  (target < 10%%) %s\n", "extra time of outputs every 100 steps",
              100.0 * extra, extra < 0.1 ? "ok" : "MISSED");
  return 0;
}
