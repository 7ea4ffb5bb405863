// Times one TimeStep of each scheme on a fresh field and on a worn-in one, against the literal
// formulas on the same input, and checks that both forms agree before it times anything.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/ratio_reporter.h"
#include "sim/field_state.h"
#include "sim/literal_step.h"
#include "sim/startup.h"

namespace {

constexpr int kWearSteps = 5000;
constexpr double kCells = 149.0 * 149.0;

enum Field { kFresh, kWorn };

// A Large blob under the left-to-right flow; worn-in after 5,000 upwind steps of the literal
// form, which leaves the subnormal tails a long run produces.
const FieldState& Prepared(Field field) {
  static std::unique_ptr<FieldState> fields[2];
  if (!fields[field]) {
    auto s = std::make_unique<FieldState>();
    ApplyStartupValues(*s);
    s->BlobSz = 20;
    s->DepositBlob(75, 75);
    if (field == kWorn)
      for (int k = 0; k < kWearSteps; ++k) LiteralTimeStep(*s, SchemeSimpleUpwind);
    fields[field] = std::move(s);
  }
  return *fields[field];
}

void RestoreTemp(FieldState& s, const FieldState& from) {
  for (int i = 0; i <= from.NY; ++i)
    std::memcpy(s.Temp[i].data(), from.Temp[i].data(), (from.NX + 1) * sizeof(double));
}

// The two forms must agree to 1e-9 relative (with a floor far below any visible temperature,
// since the fast step flushes subnormals to zero) and stay finite.
bool FormsAgree(const FieldState& input, int scheme, std::string& why) {
  auto fast = std::make_unique<FieldState>(input);
  auto literal = std::make_unique<FieldState>(input);
  const double dtFast = fast->TimeStep(scheme);
  const double dtLiteral = LiteralTimeStep(*literal, scheme);
  if (dtFast != dtLiteral) {
    why = "step lengths differ";
    return false;
  }
  for (int i = 0; i <= input.NY; ++i)
    for (int j = 0; j <= input.NX; ++j) {
      const double a = fast->Temp[i][j];
      const double b = literal->Temp[i][j];
      if (!std::isfinite(a) || !std::isfinite(b)) {
        why = "non-finite temperature";
        return false;
      }
      if (std::fabs(a - b) > 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-290) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "cell %d,%d: %.17g vs %.17g", i, j, a, b);
        why = buf;
        return false;
      }
    }
  return true;
}

template <bool Fast>
void BM_Step(benchmark::State& state) {
  const Field field = static_cast<Field>(state.range(0));
  const int scheme = static_cast<int>(state.range(1));
  const FieldState& input = Prepared(field);
  std::string why;
  if (!FormsAgree(input, scheme, why)) {
    state.SkipWithError(("fast and literal steps disagree: " + why).c_str());
    return;
  }
  auto s = std::make_unique<FieldState>(input);
  for (auto _ : state) {
    RestoreTemp(*s, input);
    const auto start = std::chrono::steady_clock::now();
    const double dt = Fast ? s->TimeStep(scheme) : LiteralTimeStep(*s, scheme);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(dt);
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.counters["ns/cell"] = benchmark::Counter(
      kCells * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"worn", "scheme"});
  for (int field : {kFresh, kWorn})
    for (int scheme : {SchemeSimpleUpwind, SchemeLaxWendroff}) b->Args({field, scheme});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Step<true>)->Name("Step/fast")->Apply(Cases);
BENCHMARK(BM_Step<false>)->Name("Step/literal")->Apply(Cases);

std::string Case(const char* form, int worn, int scheme) {
  return std::string("Step/") + form + "/worn:" + std::to_string(worn) +
         "/scheme:" + std::to_string(scheme) + "/manual_time";
}

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, [](const RatioReporter& r) {
    bool ok = true;
    const char* names[2][2] = {{"fresh upwind", "fresh Lax-Wendroff"},
                               {"worn upwind", "worn Lax-Wendroff"}};
    for (int worn : {0, 1})
      for (int scheme : {0, 1})
        ok &= r.Ratio(std::string("literal / fast, ") + names[worn][scheme],
                      Case("literal", worn, scheme), Case("fast", worn, scheme), 1.6);
    for (int worn : {0, 1})
      for (int scheme : {0, 1})
        if (worn || scheme)
          ok &= r.Ratio(std::string("fresh upwind / ") + names[worn][scheme] + " (fast)",
                        Case("fast", 0, 0), Case("fast", worn, scheme), 1.0 / 1.1);
    return ok;
  });
}
