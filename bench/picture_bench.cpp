// Times composing one field picture (temperature, 49 arrows, 4 slice lines) against a naive
// form (a setPixel per cell, QPainter's lines), and one 151-sample FillSlice. Both forms of the
// picture must be identical before anything is timed.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_slices.h"
#include "bench/ratio_reporter.h"
#include "display/pictures.h"
#include "sim/startup.h"
#include "slices/slice_table.h"
#include "tests/support/fake_slice_window.h"

namespace {

// A 151 by 151 field (indices 0 to 150) with the swirl flow and a sin times cos temperature of
// amplitude 1.3, so cells run from -1.3 to 1.3 and exercise both ends of the colour clamp. Four
// fake slice windows sit in slots 0 to 3 of the table.
struct Scene {
  std::unique_ptr<FieldState> state = std::make_unique<FieldState>();
  FakeSliceWindow windows[NSlices] = {
      {BenchSlices[0]}, {BenchSlices[1]}, {BenchSlices[2]}, {BenchSlices[3]}};
  SliceTable<FakeSliceWindow> table;
  Scene() {
    ApplyStartupValues(*state);
    state->ApplyFlowPattern(FlowPattern::Swirl);
    for (int i = 0; i <= 150; ++i)
      for (int j = 0; j <= 150; ++j)
        state->Temp[i][j] = std::sin(i * 0.05) * std::cos(j * 0.07) * 1.3;
    // Every slot is occupied before Finish is called, once.
    for (int k = 0; k < NSlices; ++k) table.Occupy(k, &windows[k]);
    table.Finish();
  }
};

// Function-static, so the field is built on first use and shared by every case, and its set-up is
// never inside a timed loop. Cases only read it.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void ComposeFast(QImage& picture, const Scene& scene) {
  // The empty callback is handed each FakeSliceWindow and does nothing with it.
  ComposeFieldPicture(picture, *scene.state, scene.table, [](FakeSliceWindow&) {});
}

// The same picture the slow way: a setPixel call per cell, one QPainter drawLine per line.
void ComposeNaive(QImage& picture, const Scene& scene) {
  const FieldState& s = *scene.state;
  for (int i = 0; i < picture.height(); ++i)
    for (int j = 0; j < picture.width(); ++j) {
      const double t = s.Temp[i][j];
      // The clamp maps t to red as 255 times c, truncated: t = 1.3 gives 255, t = -0.5 gives 0,
      // and t = 0.5 gives 127.
      const double c = std::max(0.0, std::min(1.0, t));
      picture.setPixel(j, i, qRgb(static_cast<int>(255 * c), 0, 0));
    }
  QPainter painter(&picture);
  // Arrows start every ArrowSpacing cells over rows 0 to NY and columns 0 to NX. Each has ten
  // times the cell's velocity as its length, with the end truncated toward zero.
  for (int y = 0; y < s.NY + 1; y += ArrowSpacing)
    for (int x = 0; x < s.NX + 1; x += ArrowSpacing) {
      painter.setPen(Qt::white);
      painter.drawLine(x, y, static_cast<int>(x + 10 * s.VelX[y][x]),
                       static_cast<int>(y + 10 * s.VelY[y][x]));
    }
  for (const FakeSliceWindow& w : scene.windows) {
    // A pen width of 0 is QPainter's cosmetic one-pixel line.
    painter.setPen(QPen(ToQColor(SlotColour(w.record.SliceNo)), 0));
    painter.drawLine(w.record.X0, w.record.Y0, w.record.X1, w.record.Y1);
  }
}

// Both forms are composed and compared before any timing, so a mismatch skips the case with an
// error. RatioReporter counts that as a failure, and the program exits 1.
template <void (*Compose)(QImage&, const Scene&)>
void BM_Compose(benchmark::State& state) {
  Scene& scene = TheScene();
  QImage fast = CreatePicture(151, 151);
  QImage naive = CreatePicture(151, 151);
  ComposeFast(fast, scene);
  ComposeNaive(naive, scene);
  if (fast != naive) {
    state.SkipWithError("the fast and naive pictures differ");
    return;
  }
  // One picture is reused across iterations. ClobberMemory keeps its writes from being optimised
  // away.
  QImage picture = CreatePicture(151, 151);
  for (auto _ : state) {
    Compose(picture, scene);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Compose<ComposeFast>)
    ->Name("Compose/fast")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Compose<ComposeNaive>)
    ->Name("Compose/naive_setPixel")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

// The two halves of the fast composition on their own.
void BM_Temperature(benchmark::State& state) {
  Scene& scene = TheScene();
  QImage picture = CreatePicture(151, 151);
  for (auto _ : state) {
    PaintTemperature(picture, *scene.state);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Temperature)->Name("Compose/part/temperature")->Unit(benchmark::kMicrosecond);

void BM_Lines(benchmark::State& state) {
  Scene& scene = TheScene();
  QImage picture = CreatePicture(151, 151);
  for (auto _ : state) {
    const PixelView view = ViewOf(picture);
    PaintArrows(view, *scene.state);
    PaintSlices(view, scene.table, [](FakeSliceWindow&) {});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Lines)->Name("Compose/part/lines")->Unit(benchmark::kMicrosecond);

// A series that keeps its points in a vector, as a chart adapter would before handing them on.
class VectorSeries : public LineSeries {
 public:
  void Clear() override { values.clear(); }
  void Add(double value, const std::string&, TColor) override { values.push_back(value); }
  std::vector<double> values;
};

void BM_FillSlice(benchmark::State& state) {
  Scene& scene = TheScene();
  // The main diagonal, so sample k must equal Temp[k][k] for k from 0 to 150. The size is checked
  // first, so values[k] is never read out of range.
  const SliceRecord slice{0, 0, 150, 150, 0};
  VectorSeries series;
  FillSlice(slice, *scene.state, series);
  for (int k = 0; k <= 150; ++k) {
    if (series.values.size() != 151 || series.values[k] != scene.state->Temp[k][k]) {
      state.SkipWithError("FillSlice sampled the wrong cells");
      return;
    }
  }
  for (auto _ : state) {
    FillSlice(slice, *scene.state, series);
    // Passing the data pointer keeps the series' storage, and so FillSlice's writes, observable.
    benchmark::DoNotOptimize(series.values.data());
  }
}
BENCHMARK(BM_FillSlice)
    ->Name("FillSlice/151_samples")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  return RunWithRatios(argc, argv, [](const RatioReporter& r) {
    bool ok =
        r.Ratio("naive setPixel / fast compose", "Compose/naive_setPixel", "Compose/fast", 1.0);
    auto within = [&](const char* name, double limitUs) {
      // A case filtered out of this run counts as met and prints nothing.
      if (!r.Has(name)) return true;
      const double us = r.Time(name);
      std::printf("  %-58s %6.2f us (target <= %.0f us) %s\n", name, us, limitUs,
                  us <= limitUs ? "ok" : "MISSED");
      return us <= limitUs;
    };
    // With &=, every target's line is printed even after an earlier miss. The result decides the
    // exit code only with --fail-on-missed-target.
    ok &= within("Compose/fast", 40.0);
    ok &= within("FillSlice/151_samples", 2.0);
    return ok;
  });
}
