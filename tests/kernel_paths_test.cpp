// Which build of the step's loops (baseline or AVX2) a process runs, and the two builds giving
// the same bits on every cell, step after step. The step's own tests run over each build in
// time_step_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/sim_fixture.h"
#include "tests/support/literal_step.h"

namespace {

// The test's own reading of the processor: AVX and AVX2 as libgcc reports them, which it does
// only where the system saves the YMM state.
bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

#define SKIP_WITHOUT_AVX2()                                                             \
  do {                                                                                  \
    if (!ProcessorHasAvx2())                                                            \
      GTEST_SKIP() << "this processor has no AVX2, so only the portable build can run"; \
  } while (0)

// Rows 0..NY, columns 0..NX of a grid compared as bytes, so that -0.0 against 0.0 or two
// different NaNs count as differences too. Returns the first differing cell, or "".
std::string FirstDifference(const FieldState& a, const FieldGrid& ga, const FieldGrid& gb) {
  const std::size_t rowBytes = static_cast<std::size_t>(a.NX + 1) * sizeof(double);
  for (int i = 0; i <= a.NY; ++i) {
    if (std::memcmp(ga[i].data(), gb[i].data(), rowBytes) == 0) continue;
    for (int j = 0; j <= a.NX; ++j)
      if (std::memcmp(&ga[i][j], &gb[i][j], sizeof(double)) != 0) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "cell %d,%d: %.17g vs %.17g", i, j, ga[i][j], gb[i][j]);
        return buf;
      }
  }
  return "";
}

TEST(KernelPaths, TheStepRunsTheAvx2BuildWhereTheProcessorHasIt) {
  EXPECT_TRUE(KernelPathAvailable(KernelPath::Portable));
  EXPECT_EQ(KernelPathAvailable(KernelPath::Avx2), ProcessorHasAvx2());
  const char* setting = std::getenv(kKernelPathVariable);
  if (setting == nullptr) {
    EXPECT_EQ(ActiveKernelPath(), ProcessorHasAvx2() ? KernelPath::Avx2 : KernelPath::Portable);
  }
  std::printf("[          ] the step runs the %s build here\n", KernelPathName(ActiveKernelPath()));
}

TEST(KernelPaths, TheVariableForcesThePortableBuild) {
  EXPECT_EQ(ChooseKernelPath(nullptr, true), KernelPath::Avx2);
  EXPECT_EQ(ChooseKernelPath(nullptr, false), KernelPath::Portable);
  EXPECT_EQ(ChooseKernelPath("portable", true), KernelPath::Portable);
  EXPECT_EQ(ChooseKernelPath("portable", false), KernelPath::Portable);
  EXPECT_EQ(ChooseKernelPath("", true), KernelPath::Avx2);
  EXPECT_EQ(ChooseKernelPath("avx2", false), KernelPath::Portable) << "never one it cannot run";
}

// The probe, a fresh process each time, prints the build its first step chose. The choice is
// made once a process, so this is the only way to see the variable change it.
std::string ActiveBuildOfAFreshProcess(const char* setting) {
  std::string command = setting == nullptr
                            ? std::string("env -u ") + kKernelPathVariable
                            : std::string("env ") + kKernelPathVariable + "='" + setting + "'";
  command += " '" ADS_KERNEL_PATH_PROBE "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(the probe did not start)";
  std::string output;
  char buf[64];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) output += buf;
  const int status = pclose(pipe);
  if (status != 0) return output + "(the probe failed: status " + std::to_string(status) + ")";
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

TEST(KernelPaths, TheVariableChangesTheBuildAFreshProcessRuns) {
  // Only a processor with AVX2 shows the variable at work: elsewhere every process runs the
  // portable build.
  const std::string usual = ProcessorHasAvx2() ? "avx2" : "portable";
  const struct {
    const char* setting;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, usual.c_str()},
               {"portable", "portable"},
               {"", usual.c_str()},
               {"avx2", usual.c_str()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? std::string("unset") : "'" + std::string(c.setting) + "'");
    EXPECT_EQ(ActiveBuildOfAFreshProcess(c.setting), c.expected);
  }
}

// The processors that matter: AVX without AVX2 (Sandy Bridge, Ivy Bridge), AVX2 with AVX masked
// (a virtual machine's doing), and a system that does not save the YMM registers.
struct FeatureCase {
  const char* name;
  ProcessorFeatures features;
  bool canRunAvx2;
};

void PrintTo(const FeatureCase& c, std::ostream* os) {
  *os << c.name;
}

class KernelPathFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(KernelPathFeatures, TheAvx2BuildNeedsAvxAvx2AndTheSystemsYmmState) {
  const FeatureCase& c = GetParam();
  EXPECT_EQ(CanRunAvx2Build(c.features), c.canRunAvx2);
  EXPECT_EQ(ChooseKernelPath(nullptr, CanRunAvx2Build(c.features)),
            c.canRunAvx2 ? KernelPath::Avx2 : KernelPath::Portable);
  EXPECT_EQ(ChooseKernelPath("portable", CanRunAvx2Build(c.features)), KernelPath::Portable);
}

// {avx, avx2, osSavesYmm}
constexpr FeatureCase kFeatureCases[] = {
    {"NoVectorExtensions", {false, false, false}, false},
    {"AvxOnly", {true, false, true}, false},
    {"AvxOnlyNoYmmState", {true, false, false}, false},
    {"Avx2WithAvxMasked", {false, true, true}, false},
    {"Avx2WithAvxMaskedNoYmmState", {false, true, false}, false},
    {"AvxAndAvx2NoYmmState", {true, true, false}, false},
    {"YmmStateOnly", {false, false, true}, false},
    {"AvxAndAvx2", {true, true, true}, true}};

INSTANTIATE_TEST_SUITE_P(Processors, KernelPathFeatures, ::testing::ValuesIn(kFeatureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The detected features against the flags the Linux kernel lists for this processor; it lists
// AVX only where it has turned the YMM state on.
TEST(KernelPaths, TheDetectedFeaturesAreThisProcessors) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  if (line.rfind("flags", 0) != 0) GTEST_SKIP() << "no x86 flags in /proc/cpuinfo here";
  std::istringstream words(line.substr(line.find(':') + 1));
  std::set<std::string> flags;
  for (std::string w; words >> w;) flags.insert(w);

  const ProcessorFeatures f = DetectProcessorFeatures();
  EXPECT_EQ(f.avx, flags.count("avx") == 1);
  EXPECT_EQ(f.avx2, flags.count("avx2") == 1);
  if (flags.count("avx") == 1) {
    EXPECT_TRUE(f.osSavesYmm);
  }
  EXPECT_EQ(KernelPathAvailable(KernelPath::Avx2), CanRunAvx2Build(f));
}

TEST(KernelPaths, AnUnavailableBuildIsRefused) {
  if (ProcessorHasAvx2()) GTEST_SKIP() << "this processor has AVX2: every build can run";
  auto s = MakeStartedState();
  EXPECT_THROW(s->TimeStepWith(SchemeSimpleUpwind, KernelPath::Avx2), std::invalid_argument);
}

// A random field, or one worn in: a blob carried off by 3,000 literal upwind steps of the
// left-to-right flow, which leave the subnormal tails a long run produces (the step flushes them
// to zero, and both builds must do so alike), with a fresh blob deposited on the left.
enum class Start { Random, Worn };

const FieldState& WornField() {
  static const std::unique_ptr<FieldState> worn = [] {
    auto s = MakeStartedState();
    s->BlobSz = 20;
    s->DepositBlob(75, 75);
    for (int k = 0; k < 3000; ++k) LiteralTimeStep(*s, SchemeSimpleUpwind);
    s->BlobSz = 15;
    s->DepositBlob(40, 60);
    return s;
  }();
  return *worn;
}

int SubnormalCells(const FieldState& s) {
  int n = 0;
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) n += std::fpclassify(s.Temp[i][j]) == FP_SUBNORMAL;
  return n;
}

using PathCase = std::tuple<FlowPattern, int, double, Start>;

class KernelPathsAgree : public ::testing::TestWithParam<PathCase> {};

TEST_P(KernelPathsAgree, BitForBitOverManySteps) {
  SKIP_WITHOUT_AVX2();
  const auto [pattern, scheme, diff, start] = GetParam();
  auto first = std::make_unique<FieldState>();
  if (start == Start::Worn) {
    *first = WornField();
    ASSERT_GT(SubnormalCells(*first), 100) << "the worn field has lost its subnormal tails";
  } else {
    ApplyStartupValues(*first);
    FillRandom(*first, 17, -0.5, 1.5);
  }
  first->ApplyFlowPattern(pattern);
  first->Diff = diff;
  auto second = std::make_unique<FieldState>(*first);
  constexpr int kSteps = 200;
  for (int k = 0; k < kSteps; ++k) {
    double dtPortable = 0.0;
    double dtAvx2 = 0.0;
    bool portableThrew = false;
    bool avx2Threw = false;
    try {
      dtPortable = first->TimeStepWith(scheme, KernelPath::Portable);
    } catch (const StepOverflowError&) {
      portableThrew = true;
    }
    try {
      dtAvx2 = second->TimeStepWith(scheme, KernelPath::Avx2);
    } catch (const StepOverflowError&) {
      avx2Threw = true;
    }
    ASSERT_EQ(portableThrew, avx2Threw) << "step " << k;
    ASSERT_EQ(std::memcmp(&dtPortable, &dtAvx2, sizeof(double)), 0) << "step " << k;
    ASSERT_EQ(FirstDifference(*first, first->Temp, second->Temp), "") << "Temp, step " << k;
    ASSERT_EQ(FirstDifference(*first, first->TempRate, second->TempRate), "")
        << "TempRate, step " << k;
    if (portableThrew) break;
  }
  EXPECT_TRUE(AllTempFinite(*first));
  EXPECT_GT(MaxAbsTemp(*first), 0.0);
}

// A test name from a case: no structured binding here, whose commas the macro would split at.
std::string PathCaseName(const ::testing::TestParamInfo<PathCase>& info) {
  const auto [pattern, scheme, diff, start] = info.param;
  return std::string(PatternName(pattern)) +
         (scheme == SchemeLaxWendroff ? "_LaxWendroff" : "_Upwind") +
         (diff > 0.0 ? "_Diffusing" : "") + (start == Start::Worn ? "_Worn" : "_Random");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KernelPathsAgree,
    ::testing::Combine(::testing::Values(FlowPattern::LeftToRight, FlowPattern::DiagDown,
                                         FlowPattern::Explode, FlowPattern::Swirl,
                                         FlowPattern::Wave),
                       ::testing::Values(SchemeSimpleUpwind, SchemeLaxWendroff),
                       ::testing::Values(0.0, 0.0037),
                       ::testing::Values(Start::Random, Start::Worn)),
    PathCaseName);

}  // namespace
