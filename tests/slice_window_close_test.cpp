// Closing a slice window: its slot is free again and the window stays, hidden, until the
// application ends, but it lets go of everything only showing and refilling need.
#include <QBackingStore>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPointer>

#include "display/pictures.h"
#include "tests/slice_window_fixture.h"

namespace {

enum class CloseBy { Widget, NativeWindow };

class SliceCloseTest : public SliceFixture, public ::testing::WithParamInterface<CloseBy> {
 protected:
  // Closes the window as the user's window system does (a close request to its native
  // window), or as code does (QWidget::close), then lets the close run its course.
  static void Close(TSliceForm* w, CloseBy how) {
    if (how == CloseBy::NativeWindow)
      w->windowHandle()->close();
    else
      w->close();
    QCoreApplication::processEvents();
  }
};

TEST_P(SliceCloseTest, AClosedWindowHoldsNoChartAndNoNativeWindow) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  Pump(30);
  ASSERT_NE(w->backingStore(), nullptr);
  QPointer<QChartView> view = w->SliceChart;
  QPointer<QChart> chart = w->SliceChart->chart();
  QPointer<QLineSeries> series = w->Series1;
  const QPointer<TSliceForm> alive = w;
  const int adopted = TApplication::Instance()->AdoptedCount();

  Close(w, GetParam());
  EXPECT_TRUE(form->Slices.IsEmpty(0));
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(view.isNull() && chart.isNull() && series.isNull()) << "chart, scene and series";
  EXPECT_FALSE(w->HoldsChart());
  EXPECT_EQ(w->findChild<QChartView*>(), nullptr);
  EXPECT_EQ(w->findChild<QLineSeries*>(), nullptr);
  EXPECT_TRUE(w->Chart().Pending().isEmpty());
  EXPECT_EQ(w->windowHandle(), nullptr);
  EXPECT_EQ(w->backingStore(), nullptr);
  EXPECT_EQ(w->internalWinId(), 0u);

  Pump(30);
  EXPECT_FALSE(alive.isNull()) << "the window itself lives until the application ends";
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->windowHandle(), nullptr) << "and nothing brings its native window back";
  EXPECT_EQ(TApplication::Instance()->AdoptedCount(), adopted);
  EXPECT_TRUE(Messages().messages.empty());
  TApplication::Instance()->DestroyAdopted();
  EXPECT_TRUE(alive.isNull());
}

TEST_P(SliceCloseTest, AClosedWindowIsNotRefilled) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  Pump(30);
  Close(w, GetParam());
  const int published = w->Chart().PublishCount();
  S().DepositBlob(75, 60);
  Pump(50);
  form->FormPaint();
  w->Refill(S());  // even when asked directly
  w->Chart().Flush();
  Pump(30);
  EXPECT_EQ(w->Chart().PublishCount(), published);
  EXPECT_TRUE(w->Chart().Pending().isEmpty());
  EXPECT_FALSE(w->HoldsChart());
  EXPECT_FALSE(w->isVisible());
}

// The slot is free again, the next slice takes the lowest free slot in that slot's colour, in a
// new window, and the closed ones never come back.
TEST_P(SliceCloseTest, FreedSlotsAreTakenFirstFitByNewWindows) {
  std::vector<TSliceForm*> first;
  for (int k = 0; k < NSlices; ++k)
    first.push_back(OpenSlice({10, 20 + 30 * k}, {120, 25 + 30 * k}));
  for (TSliceForm* w : first) ASSERT_NE(w, nullptr);
  Close(first[2], GetParam());
  Close(first[1], GetParam());
  Pump(20);
  EXPECT_EQ(form->Slices.FirstFree(), 1);

  TSliceForm* a = OpenSlice({5, 140}, {140, 5});
  TSliceForm* b = OpenSlice({140, 140}, {5, 5});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(form->Slices.At(1), a);
  EXPECT_EQ(form->Slices.At(2), b);
  EXPECT_EQ(a->windowTitle(), "1");
  EXPECT_EQ(b->windowTitle(), "2");
  EXPECT_EQ(a->palette().color(QPalette::Window), ToQColor(clGreen));
  EXPECT_EQ(b->palette().color(QPalette::Window), ToQColor(clPurple));
  for (TSliceForm* fresh : {a, b})
    for (TSliceForm* old : {first[1], first[2]}) EXPECT_NE(fresh, old);
  Pump(30);
  EXPECT_FALSE(first[1]->isVisible());
  EXPECT_FALSE(first[2]->isVisible());
  EXPECT_TRUE(a->HoldsChart() && b->HoldsChart());
  a->Chart().Flush();
  EXPECT_EQ(a->Series1->count(), 136) << "the new window is refilled";
  EXPECT_EQ(form->FieldBitmap.pixel(10, 20), ToQColor(clBlue).rgb());
  EXPECT_TRUE(Messages().messages.empty());
}

TEST_P(SliceCloseTest, ExitRunsNoCloseHandlerWithClosedWindowsAround) {
  TSliceForm* closed = OpenSlice({10, 30}, {140, 30});
  TSliceForm* open = OpenSlice({10, 60}, {140, 60});
  ASSERT_NE(closed, nullptr);
  ASSERT_NE(open, nullptr);
  Close(closed, GetParam());
  QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(form->Slices.At(1), open) << "the open window's close handler did not run";
  EXPECT_FALSE(open->IsClosed());
  EXPECT_TRUE(open->HoldsChart());
}

INSTANTIATE_TEST_SUITE_P(CloseRoutes, SliceCloseTest,
                         ::testing::Values(CloseBy::Widget, CloseBy::NativeWindow),
                         [](const auto& info) {
                           return info.param == CloseBy::Widget ? "Widget" : "NativeWindow";
                         });

}  // namespace
