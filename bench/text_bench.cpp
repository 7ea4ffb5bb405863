// Times the field's CSV text, 22,801 numbers in the shortest form that reads back as the same
// double, written by FieldCsvTextInto against the same text built with std::to_chars, for the
// fields of two real runs. Both texts must be the same before anything is timed.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "scenario/field_csv.h"
#include "scenario/scenario_player.h"

namespace {

// The field after 3,000 steps of Swirl with a blob under `scheme`: Lax-Wendroff's ripples leave
// no cell exactly 0, upwind leaves many.
std::vector<double> FieldOf(const char* scheme) {
  const auto parsed = ParseScenarioArgs(
      {"--batch", "--steps", "1", "--flow", "swirl", "--deposit", "40,75", "--scheme", scheme});
  ScenarioRun run;
  PlayScenario(std::get<ParsedArgs>(parsed).scenario, ScenarioFields{}, run);
  for (int k = 0; k < 3000; ++k) StepRun(run);
  return UsedTemp(*run.state);
}

// The reference: each value through std::to_chars, appended.
void ToCharsText(const std::vector<double>& values, std::string& text) {
  text.clear();
  char buffer[64];
  for (std::size_t k = 0; k < values.size(); ++k) {
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[k]).ptr);
    text += (k + 1) % 151 == 0 ? '\n' : ',';
  }
}

void BM_FieldText(benchmark::State& state, bool exactText, const char* scheme) {
  const std::vector<double> values = FieldOf(scheme);
  std::string exact, reference;
  FieldCsvTextInto(values.data(), 151, 151, exact);
  ToCharsText(values, reference);
  if (exact != reference) {
    state.SkipWithError("the field text differs from std::to_chars's");
    return;
  }
  std::string text;
  for (auto _ : state) {
    if (exactText)
      FieldCsvTextInto(values.data(), 151, 151, text);
    else
      ToCharsText(values, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
}  // namespace

int main(int argc, char** argv) {
  for (const char* scheme : {"lax-wendroff", "upwind"})
    for (const bool exactText : {true, false})
      benchmark::RegisterBenchmark(
          (std::string("FieldText/") + (exactText ? "exact/" : "to_chars/") + scheme).c_str(),
          BM_FieldText, exactText, scheme)
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(5)
          ->DisplayAggregatesOnly(true);
  return RunWithRatios(argc, argv, [](const RatioReporter& r) {
    bool ok = r.Ratio("to_chars / exact text, Lax-Wendroff field",
                      "FieldText/to_chars/lax-wendroff", "FieldText/exact/lax-wendroff", 1.2);
    ok &= r.Ratio("to_chars / exact text, upwind field", "FieldText/to_chars/upwind",
                  "FieldText/exact/upwind", 1.2);
    return ok;
  });
}
