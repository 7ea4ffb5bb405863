// Runs the real main window offscreen on its 1 ms timer and compares its tick rate with a bare
// 1 ms precise timer measured in the same run; then again with four slices open across the
// field, and with those slices while the session is recorded. Reports ticks per second, the ratio
// to the bare timer, and CPU time per tick, and checks that the run stayed sane (finite field, full
// charts).
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "bench/bench_slices.h"
#include "tests/support/field_checks.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/application.h"

namespace {

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Rate {
  double ticksPerSecond = 0;
  double cpuMicrosPerTick = 0;
};

// Counts the timeouts of `timer` while the event loop runs for `seconds`.
Rate Measure(QTimer* timer, double seconds) {
  long long ticks = 0;
  auto counter = QObject::connect(timer, &QTimer::timeout, [&ticks] { ++ticks; });
  QElapsedTimer wall;
  const double cpu0 = CpuSeconds();
  wall.start();
  QTimer stop;
  stop.setSingleShot(true);
  QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(0); });
  stop.start(static_cast<int>(seconds * 1000));
  QCoreApplication::exec();
  const double elapsed = wall.nsecsElapsed() * 1e-9;
  const double cpu = CpuSeconds() - cpu0;
  QObject::disconnect(counter);
  Rate r;
  r.ticksPerSecond = ticks / elapsed;
  r.cpuMicrosPerTick = ticks ? cpu / ticks * 1e6 : 0;
  return r;
}

Rate BareTimer(double seconds) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1);
  timer.start();
  return Measure(&timer, seconds);
}

bool Sane(const TForm1& form, int slices, const char*& why) {
  if (!AllTempFinite(*form.State)) {
    why = "non-finite temperature";
    return false;
  }
  for (int k = 0; k < slices; ++k) {
    TSliceForm* w = form.Slices.At(k);
    w->Chart().Flush();
    if (w->Series1->count() != 151) {
      why = "a slice chart does not hold its 151 samples";
      return false;
    }
  }
  return true;
}

void Report(const char* name, const Rate& r, const Rate& bare, double target) {
  const double ratio = r.ticksPerSecond / bare.ticksPerSecond;
  std::printf("%-34s %8.1f ticks/s  %6.1f us CPU/tick  %5.1f %% of bare (target >= %.0f %%) %s\n",
              name, r.ticksPerSecond, r.cpuMicrosPerTick, ratio * 100, target * 100,
              ratio >= target ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);

  TApplication app(argc, argv);
  app.SetTitle(QString::fromUtf8(ApplicationTitle));

  auto form = CreateForm1();
  form->show();
  // A blob to carry about, under a flow that keeps it moving.
  form->State->BlobSz = 20;
  form->State->DepositBlob(40, 75);
  form->Swirl1Click();

  // The window's own timer rests while the bare timer is measured.
  form->Timer1->stop();
  const Rate bare1 = BareTimer(seconds);
  form->Timer1->start();
  const Rate window = Measure(form->Timer1, seconds);

  for (const SliceRecord& e : BenchSlices) {
    form->TempPntBoxMouseDown(Qt::RightButton, e.X0, e.Y0);
    form->TempPntBoxMouseUp(Qt::RightButton, e.X1, e.Y1);
  }
  const Rate sliced = Measure(form->Timer1, seconds);
  // The same, recording the session: the recording writes a line per action, never per tick.
  QTemporaryDir folder;
  auto recorder = std::make_unique<SessionRecorder>();
  if (!folder.isValid() ||
      recorder->Open(folder.filePath("bench.session").toStdString(), false).has_value()) {
    std::printf("The run's check of its own results FAILED: cannot record\n");
    return 1;
  }
  form->RecordTo(std::move(recorder));
  const Rate recorded = Measure(form->Timer1, seconds);
  form->EndRecording();
  form->Timer1->stop();
  const Rate bare2 = BareTimer(seconds);

  const char* why = "";
  if (!Sane(*form, NSlices, why)) {
    std::printf("The run's check of its own results FAILED: %s\n", why);
    return 1;
  }
  std::printf("%-34s %8.1f ticks/s  %6.1f us CPU/tick\n", "bare 1 ms PreciseTimer (before)",
              bare1.ticksPerSecond, bare1.cpuMicrosPerTick);
  std::printf("%-34s %8.1f ticks/s  %6.1f us CPU/tick\n", "bare 1 ms PreciseTimer (after)",
              bare2.ticksPerSecond, bare2.cpuMicrosPerTick);
  Report("main window", window, bare1, 0.95);
  Report("main window + 4 slices", sliced, bare2, 0.90);
  // Recording against the same run without it, measured in this run.
  const double rate = recorded.ticksPerSecond / sliced.ticksPerSecond;
  const double cpu = recorded.cpuMicrosPerTick / sliced.cpuMicrosPerTick;
  std::printf(
      "%-34s %8.1f ticks/s  %6.1f us CPU/tick  %5.1f %% of the rate and %5.1f %% of the "
      "CPU without it (target: rate >= 98 %%) %s\n",
      "  + recording", recorded.ticksPerSecond, recorded.cpuMicrosPerTick, rate * 100, cpu * 100,
      rate >= 0.98 ? "ok" : "MISSED");
  return 0;
}
