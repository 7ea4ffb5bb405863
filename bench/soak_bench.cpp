// A long run of the real window offscreen with four slices open: resident memory at the start
// and the end, and the tick rate over time. Ticks are driven back to back, with the event loop
// given its turn after each, so a million of them take minutes, not hours.
//   soak_bench [--ticks N]   (default 1,000,000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_slices.h"
#include "bench/resident_memory.h"
#include "tests/support/field_checks.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  long long ticks = 1000000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--ticks") == 0) ticks = std::atoll(argv[i + 1]);
  const long long report = std::max(1LL, ticks / 10);

  TApplication app(argc, argv);
  app.SetTitle(QString::fromUtf8(ApplicationTitle));
  auto form = CreateForm1();
  form->show();
  form->Timer1->stop();  // the loop below drives the ticks
  form->Swirl1Click();
  form->ScrollBarDiff->setValue(1);
  for (const SliceRecord& e : BenchSlices) {
    form->TempPntBoxMouseDown(Qt::RightButton, e.X0, e.Y0);
    form->TempPntBoxMouseUp(Qt::RightButton, e.X1, e.Y1);
  }
  form->Timer1->stop();
  // Let the windows settle and Qt make its one-off allocations before the first reading.
  for (int k = 0; k < 2000; ++k) {
    form->Timer1Timer();
    QCoreApplication::processEvents();
  }

  const double startMiB = ResidentMiB();
  std::printf("%12s %12s %12s\n", "ticks", "ticks/s", "RSS MiB");
  std::printf("%12d %12s %12.2f\n", 0, "-", startMiB);
  QElapsedTimer total, span;
  total.start();
  span.start();
  for (long long t = 1; t <= ticks; ++t) {
    if (t % 10000 == 0) {
      form->State->BlobTemp = (t / 10000) % 2 ? 1.0 : 0.0;
      form->TempPntBoxMouseDown(Qt::LeftButton, static_cast<int>(t / 10000 % 140), 75);
    }
    form->Timer1Timer();
    QCoreApplication::processEvents();
    if (t % report == 0) {
      std::printf("%12lld %12.0f %12.2f\n", t, report / (span.nsecsElapsed() * 1e-9),
                  ResidentMiB());
      std::fflush(stdout);
      span.start();
    }
  }
  const double endMiB = ResidentMiB();
  const double growth = endMiB - startMiB;
  std::printf(
      "\n%lld ticks in %.1f s (%.0f ticks/s); resident memory %.2f -> %.2f MiB, growth "
      "%.3f MiB (target < 1 MiB) %s\n",
      ticks, total.nsecsElapsed() * 1e-9, ticks / (total.nsecsElapsed() * 1e-9), startMiB, endMiB,
      growth, growth < 1.0 ? "ok" : "MISSED");

  bool sane = AllTempFinite(*form->State) && form->Timer1->isActive() == false;
  for (int k = 0; k < NSlices; ++k) {
    TSliceForm* w = form->Slices.At(k);
    w->Chart().Flush();
    sane = sane && w->Series1->count() == 151;
  }
  if (!sane) {
    std::printf("The soak run's check of its own results FAILED\n");
    return 1;
  }
  return 0;
}
