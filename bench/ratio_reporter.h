// A console reporter that also keeps every run's time, so that a benchmark program can print
// ratios between its cases from the one run it just made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  bool Has(const std::string& name) const { return times_.count(name) != 0; }
  double Time(const std::string& name) const { return times_.at(name); }

  // Prints slow/fast and checks it against a target; returns false when the target is missed.
  bool Ratio(const std::string& label, const std::string& slow, const std::string& fast,
             double atLeast) const {
    if (!Has(slow) || !Has(fast)) return true;  // filtered out of this run
    const double r = Time(slow) / Time(fast);
    std::printf("  %-58s %6.2f  (target >= %.2f) %s\n", label.c_str(), r, atLeast,
                r >= atLeast ? "ok" : "MISSED");
    return r >= atLeast;
  }

 private:
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks with a RatioReporter and hands it to `summary`, whose result
// becomes the exit code (0 when every target was met).
template <typename Summary>
int RunWithRatios(int argc, char** argv, Summary summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios from this run:\n");
  const bool ok = summary(reporter);
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
