// Opens and closes slices, one after the other, through the real main window offscreen: a right
// drag on the field view opens one, a close request to its window closes it, and the run goes
// on for a few ticks in between. Reports resident memory before the first slice and after a
// fifth, half and all of them, and the growth per opened-and-closed slice (target: under
// 40 kB). Checks that every closed window let go of its chart and native window, that the
// slots are free and that the run went on.
//   slice_churn_bench [--slices N]   (default 500)
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/resident_memory.h"
#include "tests/window_helpers.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/application.h"

namespace {

// One slice opened with a right drag on the field view, run for a while, and closed.
TSliceForm* OpenRunClose(TForm1& form, int k) {
  QWindow* window = form.windowHandle();
  auto at = [&form](int x, int y) { return form.TempPntBox->mapTo(&form, QPoint(x, y)); };
  const int y0 = k % 151;
  const int y1 = 150 - (k * 7) % 151;
  QTest::mousePress(window, Qt::RightButton, {}, at(0, y0));
  QTest::mouseMove(window, at(75, (y0 + y1) / 2));
  QTest::mouseRelease(window, Qt::RightButton, {}, at(150, y1));
  TSliceForm* slice = form.Slices.At(0);
  if (slice == nullptr) return nullptr;
  Pump(8);
  slice->windowHandle()->close();
  Pump(2);
  return slice;
}

}  // namespace

int main(int argc, char** argv) {
  int slices = 500;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--slices") == 0) slices = std::max(1, std::atoi(argv[i + 1]));
  const int marks[] = {slices / 5, slices / 2, slices};

  TApplication app(argc, argv);
  app.SetTitle(QString::fromUtf8(ApplicationTitle));
  RecordingSink messages;
  app.SetMessageSink(&messages);
  auto form = CreateForm1();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) {
    std::printf("The main window was never shown\n");
    return 1;
  }
  form->Swirl1Click();
  form->TempPntBoxMouseDown(Qt::LeftButton, 75, 75);
  const double startMiB = ResidentMiB();

  // Qt makes one-off allocations at the first slice window (fonts, chart themes, caches); a
  // few slices before the first reading keep them out of the growth per slice.
  const int warmUp = 5;
  std::vector<TSliceForm*> windows;
  for (int k = 0; k < warmUp; ++k) windows.push_back(OpenRunClose(*form, k));
  Pump(20);

  const double baseMiB = ResidentMiB();
  std::printf("resident memory at start-up %.2f MiB, after %d warm-up slices %.2f MiB\n", startMiB,
              warmUp, baseMiB);
  std::printf("%12s %12s %16s\n", "slices", "RSS MiB", "kB per slice");
  std::printf("%12d %12.2f %16s\n", 0, baseMiB, "-");
  const double time0 = form->State->Time;
  QElapsedTimer clock;
  clock.start();
  double endMiB = baseMiB;
  int next = 0;
  for (int k = 1; k <= slices; ++k) {
    windows.push_back(OpenRunClose(*form, k));
    if (k == marks[next]) {
      endMiB = ResidentMiB();
      std::printf("%12d %12.2f %16.1f\n", k, endMiB, (endMiB - baseMiB) * 1024.0 / k);
      std::fflush(stdout);
      while (next < 2 && marks[next] <= k) ++next;
    }
  }
  const double perSlice = (endMiB - baseMiB) * 1024.0 / slices;
  std::printf(
      "\n%d slices opened and closed in %.1f s; resident memory %.2f -> %.2f MiB, growth "
      "%.2f MiB, %.1f kB per slice (target < 40 kB) %s\n",
      slices, clock.nsecsElapsed() * 1e-9, baseMiB, endMiB, endMiB - baseMiB, perSlice,
      perSlice < 40.0 ? "ok" : "MISSED");

  bool sane = messages.messages.empty() && form->State->Time > time0 && form->Timer1->isActive() &&
              app.AdoptedCount() == warmUp + slices;
  for (int k = 0; k < NSlices; ++k) sane = sane && form->Slices.IsEmpty(k);
  for (TSliceForm* w : windows)
    sane = sane && w != nullptr && w->IsClosed() && !w->isVisible() && !w->HoldsChart() &&
           w->windowHandle() == nullptr && w->Chart().Pending().isEmpty();
  if (!sane) {
    std::printf("The slice churn run's check of its own results FAILED\n");
    return 1;
  }
  return 0;
}
