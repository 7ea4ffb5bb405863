// A console reporter that also keeps every case's time, so that a benchmark program can print
// ratios between its cases from the one run it just made. With repetitions a case's time is the
// median of its repetitions, which a busy moment on a shared machine does not sway.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// True when a case ended through SkipWithError, which is how a benchmark reports that its own
// check of its results failed. Google Benchmark 1.7 marks such a run with `error_occurred`;
// 1.8 replaced that flag with the `skipped` kind.
template <typename Run>
bool EndedWithError(const Run& run) {
  if constexpr (requires { run.skipped; }) {
    return run.skipped == std::remove_cvref_t<decltype(run.skipped)>::SkippedWithError;
  } else {
    return run.error_occurred;
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (EndedWithError(run)) {
        failed_ = true;
        continue;
      }
      benchmark::BenchmarkName key = run.run_name;
      key.repetitions.clear();  // all repetitions of a case share its name
      const std::string name = key.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[name] = run.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // True when a benchmark's own check of its results failed.
  bool Failed() const { return failed_; }

  bool Has(const std::string& name) const { return times_.count(name) != 0; }
  double Time(const std::string& name) const { return times_.at(name); }

  // Prints slow/fast next to its target; returns false when the target is missed.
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
  std::set<std::string> medians_;
  bool failed_ = false;
};

// Runs the registered benchmarks with a RatioReporter and hands it to `summary`, which prints
// the ratios and says whether every target was met. The exit code is 1 when a benchmark's check
// of its own results failed; a missed target is printed, and fails the run only with
// --fail-on-missed-target, since very short runs on a busy machine are noisy.
template <typename Summary>
int RunWithRatios(int argc, char** argv, Summary summary) {
  bool failOnMissed = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--fail-on-missed-target") {
      failOnMissed = true;
      for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios from this run:\n");
  const bool ok = summary(reporter);
  benchmark::Shutdown();
  if (reporter.Failed()) {
    std::printf("A benchmark's check of its own results FAILED.\n");
    return 1;
  }
  return ok || !failOnMissed ? 0 : 1;
}
