// The C++ side of bench/python_bench.py, which starts it once and sends it one request a line,
// so that the two sides' measurements can take turns. The scenario given on its command line is
// read as the command line reads it. Requests, each answered with one line:
//   steps N            the scenario from its start, stepped N times by the bare kernel loop
//                      (StepRun, as every tick and batch step is taken): "CPU WALL" seconds, the
//                      CPU time of this thread and the time on the clock;
//   pictures P         the field picture of the present state, composed and converted to RGB888
//                      as the Python module's picture() returns it, P times in batches of ten:
//                      the median batch's CPU time per picture, in microseconds;
//   dump FIELD PICTURE the present field's doubles and that picture's bytes, to the two files:
//                      "ok".
//
// With --window-storage first, the run's state has the window's grids (GridCapacity), not a
// run's own (StartupGridSide): a reference that shares no storage layout with the module.
//
//   python_bench_reference [--window-storage] SCENARIO_OPTIONS...
#include <malloc.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/field_picture.h"
#include "cli/scenario_args.h"
#include "scenario/scenario_player.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

QImage Picture(const ScenarioRun& run) {
  return FieldPictureOf(run).convertToFormat(QImage::Format_RGB888);
}

}  // namespace

int main(int argc, char** argv) {
  const bool windowStorage = argc > 1 && std::string(argv[1]) == "--window-storage";
  std::vector<std::string> args = {"--batch", "--steps", "1"};
  args.insert(args.end(), argv + 1 + (windowStorage ? 1 : 0), argv + argc);
  const auto parsed = ParseScenarioArgs(args);
  if (!std::holds_alternative<ParsedArgs>(parsed)) {
    std::fprintf(stderr, "python_bench_reference: %s\n",
                 std::get<UsageError>(parsed).message.c_str());
    return 2;
  }
  const Scenario& scenario = std::get<ParsedArgs>(parsed).scenario;
  // Each picture allocates two images of 68 to 92 kB and frees them. glibc gives such blocks back
  // to the system whenever they top its heap, which in this small program they do, and then
  // faults them in again: most of the time went there. A Python process's heap keeps them, so
  // here it is held the same way, and the picture alone is timed.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  const auto freshRun = [windowStorage] {
    ScenarioRun fresh;
    if (windowStorage) fresh.state = std::make_unique<FieldState>();
    return fresh;
  };
  ScenarioRun run = freshRun();
  PlayScenario(scenario, ScenarioFields(), run);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream request(line);
    std::string what;
    request >> what;
    if (what == "steps") {
      int steps = 0;
      request >> steps;
      run = freshRun();
      PlayScenario(scenario, ScenarioFields(), run);
      const auto wall = std::chrono::steady_clock::now();
      const double cpu = ThreadSeconds();
      for (int k = 0; k < steps; ++k) StepRun(run);
      std::printf("%.9f %.9f\n", ThreadSeconds() - cpu,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    } else if (what == "pictures") {
      int pictures = 0;
      request >> pictures;
      std::vector<double> batches;
      for (int done = 0; done < std::max(pictures, 10); done += 10) {
        const double cpu = ThreadSeconds();
        for (int k = 0; k < 10; ++k) {
          QImage picture = Picture(run);
          if (picture.isNull()) return 1;
        }
        batches.push_back((ThreadSeconds() - cpu) * 1e6 / 10);
      }
      std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
      std::printf("%.3f\n", batches[batches.size() / 2]);
    } else if (what == "dump") {
      std::string fieldPath, picturePath;
      request >> fieldPath >> picturePath;
      const FieldState& s = *run.state;
      std::vector<double> field;
      for (int r = 0; r <= s.NY; ++r)
        field.insert(field.end(), s.Temp[r].begin(), s.Temp[r].begin() + s.NX + 1);
      const QImage picture = Picture(run);
      std::vector<unsigned char> pixels;
      for (int y = 0; y < picture.height(); ++y)
        pixels.insert(pixels.end(), picture.constScanLine(y),
                      picture.constScanLine(y) + static_cast<std::size_t>(picture.width()) * 3);
      if (!WriteBytes(fieldPath, field.data(), field.size() * sizeof(double)) ||
          !WriteBytes(picturePath, pixels.data(), pixels.size())) {
        std::fprintf(stderr, "python_bench_reference: could not write the outputs\n");
        return 1;
      }
      std::printf("ok\n");
    } else {
      std::fprintf(stderr, "python_bench_reference: unknown request: %s\n", line.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
