// Times one TimeStep of each scheme on a fresh field and on a worn-in one, against the literal
// formulas on the same input, and checks that both forms agree before it times anything. It also
// times each build of the step's loops on its own (portable and, where the processor has it,
// AVX2), after checking that they give the same bits, and the step on the two storages a state
// can have: the window's grids of GridCapacity and a run's of the start-up grid's side, after
// checking that both give the same bits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "sim/field_state.h"
#include "sim/startup.h"
#include "tests/support/literal_step.h"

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

// The same field in a run's storage (StartupGridSide), as a batch run and the Python module hold
// it: the scalars and every used cell of every grid.
const FieldState& PreparedRun(Field field) {
  static std::unique_ptr<FieldState> fields[2];
  if (!fields[field]) {
    const FieldState& from = Prepared(field);
    auto s = std::make_unique<FieldState>(StartupGridSide);
    s->NX = from.NX;
    s->NY = from.NY;
    s->BlobSz = from.BlobSz;
    s->BlobTemp = from.BlobTemp;
    s->DX = from.DX;
    s->DY = from.DY;
    s->Time = from.Time;
    s->MaxVelSq = from.MaxVelSq;
    s->Diff = from.Diff;
    for (FieldGrid FieldState::* grid :
         {&FieldState::Temp, &FieldState::TempRate, &FieldState::VelX, &FieldState::VelY})
      for (int i = 0; i <= from.NY; ++i)
        std::memcpy(((*s).*grid)[i].data(), (from.*grid)[i].data(), (from.NX + 1) * sizeof(double));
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

// The builds of the step's loops must give the same bits: 20 steps of each from the same input,
// every used cell of Temp and TempRate and every step length compared as bytes.
bool PathsAgree(const FieldState& input, int scheme, std::string& why) {
  if (!KernelPathAvailable(KernelPath::Avx2)) return true;  // one build only
  auto portable = std::make_unique<FieldState>(input);
  auto avx2 = std::make_unique<FieldState>(input);
  const std::size_t rowBytes = (input.NX + 1) * sizeof(double);
  for (int k = 0; k < 20; ++k) {
    const double dtPortable = portable->TimeStepWith(scheme, KernelPath::Portable);
    const double dtAvx2 = avx2->TimeStepWith(scheme, KernelPath::Avx2);
    if (std::memcmp(&dtPortable, &dtAvx2, sizeof(double)) != 0) {
      why = "step lengths differ";
      return false;
    }
    for (int i = 0; i <= input.NY; ++i)
      if (std::memcmp(portable->Temp[i].data(), avx2->Temp[i].data(), rowBytes) != 0 ||
          std::memcmp(portable->TempRate[i].data(), avx2->TempRate[i].data(), rowBytes) != 0) {
        why = "step " + std::to_string(k) + ", row " + std::to_string(i) + " differs";
        return false;
      }
  }
  return true;
}

// Both storages must give the same bits: 20 steps of each from the same field, every used cell
// of Temp and TempRate and every step length compared as bytes.
bool StoragesAgree(Field field, int scheme, std::string& why) {
  auto window = std::make_unique<FieldState>(Prepared(field));
  auto run = std::make_unique<FieldState>(PreparedRun(field));
  const std::size_t rowBytes = (window->NX + 1) * sizeof(double);
  for (int k = 0; k < 20; ++k) {
    const double dtWindow = window->TimeStep(scheme);
    const double dtRun = run->TimeStep(scheme);
    if (std::memcmp(&dtWindow, &dtRun, sizeof(double)) != 0) {
      why = "step lengths differ";
      return false;
    }
    for (int i = 0; i <= window->NY; ++i)
      if (std::memcmp(window->Temp[i].data(), run->Temp[i].data(), rowBytes) != 0 ||
          std::memcmp(window->TempRate[i].data(), run->TempRate[i].data(), rowBytes) != 0) {
        why = "step " + std::to_string(k) + ", row " + std::to_string(i) + " differs";
        return false;
      }
  }
  return true;
}

// What a case times: the literal formulas, TimeStep as the program calls it (the build it
// dispatches to), one build of the loops named explicitly, or TimeStep on a run's storage (all
// the others step the window's).
enum Variant { kLiteral, kFast, kPortable, kAvx2, kRunStorage, kVariants };

const FieldState& InputOf(Variant variant, Field field) {
  return variant == kRunStorage ? PreparedRun(field) : Prepared(field);
}

double StepOf(Variant variant, FieldState& s, int scheme) {
  switch (variant) {
    case kLiteral:
      return LiteralTimeStep(s, scheme);
    case kFast:
    case kRunStorage:
      return s.TimeStep(scheme);
    case kPortable:
      return s.TimeStepWith(scheme, KernelPath::Portable);
    default:
      return s.TimeStepWith(scheme, KernelPath::Avx2);
  }
}

template <Variant V>
void BM_Step(benchmark::State& state) {
  const Field field = static_cast<Field>(state.range(0));
  const int scheme = static_cast<int>(state.range(1));
  const FieldState& input = InputOf(V, field);
  std::string why;
  if (!FormsAgree(input, scheme, why)) {
    state.SkipWithError(("fast and literal steps disagree: " + why).c_str());
    return;
  }
  if ((V == kPortable || V == kAvx2) && !PathsAgree(input, scheme, why)) {
    state.SkipWithError(("portable and AVX2 builds disagree: " + why).c_str());
    return;
  }
  auto s = std::make_unique<FieldState>(input);
  for (auto _ : state) {
    RestoreTemp(*s, input);
    const auto start = std::chrono::steady_clock::now();
    // A non-const lvalue: Google Benchmark 1.8 deprecates DoNotOptimize on a const one.
    double dt = StepOf(V, *s, scheme);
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
  b->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_Step<kFast>)->Name("Step/fast")->Apply(Cases);
BENCHMARK(BM_Step<kLiteral>)->Name("Step/literal")->Apply(Cases);
BENCHMARK(BM_Step<kPortable>)->Name("Step/portable")->Apply(Cases);
BENCHMARK(BM_Step<kRunStorage>)->Name("Step/run-storage")->Apply(Cases);
// Step/avx2 is registered in main, where the processor has AVX2.

// Times every case in turns, a batch of steps each, and takes each case's median batch: on a
// shared machine a busy spell then falls on all cases alike instead of on whichever ran then.
struct Interleaved {
  double us[kVariants][2][2];  // [variant][worn][scheme]; 0 for a build this processor lacks
};

Interleaved MeasureInTurns(int rounds, int stepsPerBatch) {
  const bool avx2 = KernelPathAvailable(KernelPath::Avx2);
  std::vector<double> batches[kVariants][2][2];
  for (int round = 0; round < rounds; ++round)
    for (Variant variant : {kFast, kLiteral, kPortable, kAvx2, kRunStorage})
      for (int worn : {0, 1})
        for (int scheme : {0, 1}) {
          if (variant == kAvx2 && !avx2) continue;
          const FieldState& input = InputOf(variant, static_cast<Field>(worn));
          // One state of each storage, reused, as a run steps its own.
          static std::unique_ptr<FieldState> window = std::make_unique<FieldState>(input);
          static std::unique_ptr<FieldState> run =
              std::make_unique<FieldState>(PreparedRun(kFresh));
          const std::unique_ptr<FieldState>& s = variant == kRunStorage ? run : window;
          *s = input;
          double total = 0;
          for (int k = 0; k < stepsPerBatch; ++k) {
            RestoreTemp(*s, input);
            const auto start = std::chrono::steady_clock::now();
            double dt = StepOf(variant, *s, scheme);
            const auto stop = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(dt);
            total += std::chrono::duration<double, std::micro>(stop - start).count();
          }
          batches[variant][worn][scheme].push_back(total / stepsPerBatch);
        }
  Interleaved r{};
  for (int f = 0; f < kVariants; ++f)
    for (int w = 0; w < 2; ++w)
      for (int sc = 0; sc < 2; ++sc) {
        auto& b = batches[f][w][sc];
        if (b.empty()) continue;
        std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
        r.us[f][w][sc] = b[b.size() / 2];
      }
  return r;
}

bool PrintTargets(const Interleaved& r) {
  const char* names[2][2] = {{"fresh upwind", "fresh Lax-Wendroff"},
                             {"worn upwind", "worn Lax-Wendroff"}};
  std::printf("\nIn turns (median of the batches, us per step):\n");
  const bool avx2 = KernelPathAvailable(KernelPath::Avx2);
  std::printf("  (fast: TimeStep, which runs the %s build here)\n",
              KernelPathName(ActiveKernelPath()));
  std::printf(
      "  (run storage: TimeStep on grids of side %d, as a batch run and the Python\n"
      "   module hold them; the others on the window's, of side %d)\n",
      StartupGridSide, GridCapacity);
  std::printf("  %-22s %10s %10s %10s %10s %12s\n", "case", "fast", "literal", "portable", "avx2",
              "run storage");
  for (int w : {0, 1})
    for (int sc : {0, 1})
      std::printf("  %-22s %10.1f %10.1f %10.1f %10.1f %12.1f\n", names[w][sc], r.us[kFast][w][sc],
                  r.us[kLiteral][w][sc], r.us[kPortable][w][sc], r.us[kAvx2][w][sc],
                  r.us[kRunStorage][w][sc]);
  std::printf("\nRatios from this run:\n");
  bool ok = true;
  auto line = [&](const std::string& label, double ratio, double atLeast) {
    std::printf("  %-58s %6.2f  (target >= %.2f) %s\n", label.c_str(), ratio, atLeast,
                ratio >= atLeast ? "ok" : "MISSED");
    ok &= ratio >= atLeast;
  };
  for (int w : {0, 1})
    for (int sc : {0, 1})
      line(std::string("literal / fast, ") + names[w][sc],
           r.us[kLiteral][w][sc] / r.us[kFast][w][sc], 1.6);
  for (int w : {0, 1})
    for (int sc : {0, 1})
      if (w || sc)
        line(std::string("fresh upwind / ") + names[w][sc] + " (fast)",
             r.us[kFast][0][0] / r.us[kFast][w][sc], 1.0 / 1.1);
  // A run's smaller grids must step as fast as the window's: at most 5 % dearer, for noise.
  for (int w : {0, 1})
    for (int sc : {0, 1})
      line(std::string("window storage / run storage, ") + names[w][sc],
           r.us[kFast][w][sc] / r.us[kRunStorage][w][sc], 1.0 / 1.05);
  if (!avx2) {
    std::printf("  (no AVX2 on this processor: its build is not timed)\n");
    return ok;
  }
  // The AVX2 step should take at most 0.65 of the literal one's time.
  std::printf("  (AVX2 step / literal at most 0.65, that is literal / AVX2 at least %.2f)\n",
              1.0 / 0.65);
  for (int w : {0, 1})
    for (int sc : {0, 1})
      line(std::string("literal / AVX2, ") + names[w][sc],
           r.us[kLiteral][w][sc] / r.us[kAvx2][w][sc], 1.0 / 0.65);
  for (int w : {0, 1})
    for (int sc : {0, 1})
      line(std::string("portable / AVX2, ") + names[w][sc],
           r.us[kPortable][w][sc] / r.us[kAvx2][w][sc], 1.0);
  return ok;
}

}  // namespace

// Builds both fields and lets the processor settle into its working speed before the first case,
// which otherwise pays for the warm-up alone.
void WarmUp() {
  Prepared(kFresh);
  auto s = std::make_unique<FieldState>(Prepared(kWorn));
  for (int k = 0; k < 3000; ++k) benchmark::DoNotOptimize(s->TimeStep(k % 2));
}

int main(int argc, char** argv) {
  int rounds = 40;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
      for (int k = i; k + 2 < argc; ++k) argv[k] = argv[k + 2];
      argc -= 2;
      break;
    }
  WarmUp();
  // The builds' agreement is checked before anything is timed, the in-turns timing included.
  for (int field : {kFresh, kWorn})
    for (int scheme : {SchemeSimpleUpwind, SchemeLaxWendroff}) {
      std::string why;
      if (!PathsAgree(Prepared(static_cast<Field>(field)), scheme, why)) {
        std::printf("The portable and AVX2 builds of the step disagree (%s, scheme %d): %s\n",
                    field == kWorn ? "worn" : "fresh", scheme, why.c_str());
        return 1;
      }
      if (!StoragesAgree(static_cast<Field>(field), scheme, why)) {
        std::printf(
            "The step on a run's storage and on the window's disagree (%s, scheme %d): "
            "%s\n",
            field == kWorn ? "worn" : "fresh", scheme, why.c_str());
        return 1;
      }
    }
  if (KernelPathAvailable(KernelPath::Avx2))
    benchmark::RegisterBenchmark("Step/avx2", BM_Step<kAvx2>)->Apply(Cases);
  return RunWithRatios(argc, argv, [rounds](const RatioReporter&) {
    return PrintTargets(MeasureInTurns(rounds, 50));
  });
}
