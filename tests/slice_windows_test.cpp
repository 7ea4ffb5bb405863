/*
 * Drives slice windows through the main window's field view as a user would. Right drags open
 * slices into four slots, a left press deposits heat, and the run's timer stops during a drag.
 * Each test shows the main window and sends mouse events to its native window at field coordinates
 * mapped into the window, so Qt's implicit grab keeps the drag on the view. The slots' contents,
 * the field bitmap, the chart's published and pending points and the timer are then checked
 * directly. Chart points are read after Flush or Pump, since refills are held back and published
 * later.
 */
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <QWindow>
#include <cmath>

#include "display/pictures.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

class SliceWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Events sent to the main window's QWindow are routed by Qt to the widget under the point.
  QWindow* View() { return form->windowHandle(); }
  // A point of the field view in the main window's coordinates.
  QPoint At(int x, int y) { return form->TempPntBox->mapTo(form.get(), QPoint(x, y)); }

  // Presses, moves and releases the right button on the field view, through the window so that
  // the implicit mouse grab applies.
  void RightDrag(QPoint from, QPoint to) {
    QTest::mousePress(View(), Qt::RightButton, {}, At(from.x(), from.y()));
    // The midpoint move gives each drag at least one move event between press and release.
    QTest::mouseMove(View(), At((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(View(), At(to.x(), to.y()));
    QTest::mouseRelease(View(), Qt::RightButton, {}, At(to.x(), to.y()));
  }

  // Collects the top-level slice windows that are shown, whether or not they still hold a slot.
  std::vector<TSliceForm*> VisibleSliceWindows() {
    std::vector<TSliceForm*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<TSliceForm*>(w); s && s->isVisible()) shown.push_back(s);
    return shown;
  }
};

// Four drags along rows 20, 50, 80 and 110 must fill slots 0 to 3 in order. Each window is titled
// with its slot and coloured blue, green, purple and yellow.
TEST_F(SliceWindowTest, FourDragsFillTheSlotsInOrderWithTheirColours) {
  const TColor colours[] = {clBlue, clGreen, clPurple, clYellow};
  for (int k = 0; k < NSlices; ++k) {
    RightDrag({10, 20 + 30 * k}, {120, 20 + 30 * k});
    TSliceForm* w = form->Slices.At(k);
    ASSERT_NE(w, nullptr) << k;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QString::number(k));
    EXPECT_EQ(w->palette().color(QPalette::Window), ToQColor(colours[k]));
    EXPECT_EQ(w->Record().SliceNo, k);
    EXPECT_EQ(w->Record().X0, 10);
    EXPECT_EQ(w->Record().X1, 120);
    EXPECT_EQ(w->size(), QSize(374, 231));
    EXPECT_EQ(w->objectName(), "SliceForm");
    EXPECT_NE(w->findChild<QObject*>("SliceChart"), nullptr);
  }
  // After each release no slice is being drawn and the run's timer is going again.
  EXPECT_EQ(form->Slices.ActiveSlice(), -1);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_TRUE(Messages().messages.empty());
}

// With all four slots taken, a fifth right press only raises the notice. The timer keeps whatever
// state it had, both paused and running.
TEST_F(SliceWindowTest, AFifthPressShowsTheNoticeAndLeavesTheTimerAlone) {
  for (int k = 0; k < NSlices; ++k) RightDrag({10, 20 + 30 * k}, {120, 20 + 30 * k});
  form->BtnStartStopClick();  // paused
  QTest::mousePress(View(), Qt::RightButton, {}, At(50, 50));
  ASSERT_EQ(Messages().messages.size(), 1u);
  EXPECT_EQ(Messages().messages[0].text, "Too many slices - delete a few");
  EXPECT_FALSE(form->Timer1->isActive()) << "still paused";
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(60, 60));
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->Slices.ActiveSlice(), -1);

  form->BtnStartStopClick();  // running
  QTest::mousePress(View(), Qt::RightButton, {}, At(50, 50));
  EXPECT_EQ(Messages().messages.size(), 2u);
  EXPECT_TRUE(form->Timer1->isActive()) << "still running";
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(60, 60));
}

// Closing slot 1's window frees the slot and hides the window. The next drag takes slot 1 in a new
// green window, and exactly four windows stay visible: three old ones and the new one.
TEST_F(SliceWindowTest, AClosedSlotIsReusedInItsColourAndTheOldWindowStaysHidden) {
  for (int k = 0; k < NSlices; ++k) RightDrag({10, 20 + 30 * k}, {120, 20 + 30 * k});
  TSliceForm* old = form->Slices.At(1);
  old->close();
  EXPECT_TRUE(form->Slices.IsEmpty(1));
  EXPECT_FALSE(old->isVisible());
  Pump(10);
  EXPECT_FALSE(old->isVisible());

  RightDrag({5, 140}, {140, 5});
  TSliceForm* fresh = form->Slices.At(1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->windowTitle(), "1");
  EXPECT_EQ(fresh->palette().color(QPalette::Window), ToQColor(clGreen));
  EXPECT_FALSE(old->isVisible()) << "a closed window never comes back";
  EXPECT_EQ(VisibleSliceWindows().size(), 4u);
}

// The button pauses the run and its caption turns to "Start". A right press stops the timer and
// the release starts it again even though the run was paused, without changing the caption.
TEST_F(SliceWindowTest, ARightPressStopsTheRunAndTheReleaseResumesItEvenIfPaused) {
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  ASSERT_EQ(form->BtnStartStop->text(), "Start");
  QTest::mousePress(View(), Qt::RightButton, {}, At(30, 30));
  EXPECT_FALSE(form->Timer1->isActive());
  QTest::mouseMove(View(), At(90, 90));
  EXPECT_FALSE(form->Timer1->isActive());
  // Sim time that stays put over 20 ms of event pumping shows that no step ran.
  const double time = S().Time;
  Pump(20);
  EXPECT_EQ(S().Time, time) << "the run stands still during the drag";
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(90, 90));
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Start") << "the caption is not touched";
  Pump(20);
  EXPECT_GT(S().Time, time);
}

// Every move of a drag stops the run, even when it was started again meanwhile (with the button,
// which the keyboard reaches during a drag).
TEST_F(SliceWindowTest, EveryMoveDuringADragStopsTheTimer) {
  QTest::mousePress(View(), Qt::RightButton, {}, At(30, 30));
  ASSERT_FALSE(form->Timer1->isActive());
  // The button starts the timer again during the drag; the following move must stop it once more.
  form->BtnStartStopClick();
  ASSERT_TRUE(form->Timer1->isActive());
  QTest::mouseMove(View(), At(60, 50));
  EXPECT_FALSE(form->Timer1->isActive());
  const double time = S().Time;
  Pump(20);
  EXPECT_EQ(S().Time, time) << "the run stands still again";
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(60, 50));
  EXPECT_TRUE(form->Timer1->isActive());
}

// The slice being drawn already holds its slot, so the repaint after a left-press deposit draws
// its line from the press point to its end point, still (0, 0), and refills its hidden chart
// from that line.
TEST_F(SliceWindowTest, ADepositDuringADragRefillsTheSliceBeingDrawnToZeroZero) {
  // The run is paused so that only the deposit changes the field. The two marked cells make the
  // first and last samples recognisable.
  form->BtnStartStopClick();
  S().Temp[40][60] = 0.25;  // the start point
  S().Temp[0][0] = 0.75;    // the end point until the release
  QTest::mousePress(View(), Qt::RightButton, {}, At(60, 40));
  TSliceForm* w = form->Slices.At(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Chart().Pending().isEmpty()) << "nothing has been painted since the press";

  // The left press deposits at (120, 120) and repaints. The repaint refills slot 0 along (60, 40)
  // to (0, 0), which is max(60, 40) = 60 steps and so 61 samples.
  QTest::mousePress(View(), Qt::LeftButton, {}, At(120, 120));
  ASSERT_EQ(S().Temp[120][120], 1.0) << "deposited";
  const QList<QPointF>& points = w->Chart().Pending();
  ASSERT_EQ(points.size(), 61);  // n = max(|0 - 60|, |0 - 40|)
  EXPECT_EQ(points.front().y(), 0.25);
  EXPECT_EQ(points.back().y(), 0.75);
  // (30, 20) is the midpoint of that line, drawn in slot 0's blue. (90, 60) lies on the same
  // direction beyond the start point and stays black.
  EXPECT_EQ(form->FieldBitmap.pixel(30, 20), ToQColor(clBlue).rgb()) << "its line runs to 0, 0";
  EXPECT_EQ(form->FieldBitmap.pixel(90, 60), qRgb(0, 0, 0));
  // The slice's window is not shown until the drag ends.
  EXPECT_FALSE(w->isVisible());

  QTest::mouseRelease(View(), Qt::LeftButton, {}, At(120, 120));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(100, 40));
  // The release stores the real end point.
  EXPECT_EQ(w->Record().X1, 100);
}

// During a drag the band from (20, 60) to (120, 60) shows as white on the view, here at its
// midpoint (70, 60). The field bitmap stays unchanged.
TEST_F(SliceWindowTest, TheRubberBandIsDrawnOnTheViewOnly) {
  form->BtnStartStopClick();
  form->FormPaint();
  const QImage before = form->FieldBitmap.copy();
  QTest::mousePress(View(), Qt::RightButton, {}, At(20, 60));
  QTest::mouseMove(View(), At(120, 60));
  EXPECT_EQ(form->FieldBitmap, before) << "the field picture is left alone";
  const QImage view = form->TempPntBox->grab().toImage();
  EXPECT_EQ(view.pixel(70, 60), qRgb(255, 255, 255));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(120, 60));
}

// A left press while the right button is held still deposits. Cells (100, 100) and (95, 95) become
// 1, (105, 105) stays 0, and the repaint shows red inside the deposit.
TEST_F(SliceWindowTest, ALeftPressDuringADragDeposits) {
  form->BtnStartStopClick();
  QTest::mousePress(View(), Qt::RightButton, {}, At(20, 20));
  QTest::mousePress(View(), Qt::LeftButton, {}, At(100, 100));
  EXPECT_EQ(S().Temp[100][100], 1.0);
  EXPECT_EQ(S().Temp[95][95], 1.0);
  EXPECT_EQ(S().Temp[105][105], 0.0);
  EXPECT_EQ(form->FieldBitmap.pixel(97, 97), qRgb(255, 0, 0)) << "and repaints";
  QTest::mouseRelease(View(), Qt::LeftButton, {}, At(100, 100));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(60, 20));
  EXPECT_EQ(form->Slices.At(0)->Record().X1, 60);
}

// At the corner the deposit is cut off by the grid edge: rows and columns 0 to 4 become 1, while 5
// and 6 stay 0.
TEST_F(SliceWindowTest, AMediumPressAtTheTopLeftPixelWritesRowsAndColumnsZeroToFour) {
  form->BtnStartStopClick();
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(0, 0));
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) EXPECT_EQ(S().Temp[i][j], (i <= 4 && j <= 4) ? 1.0 : 0.0);
}

// A middle click deposits nothing, starts no slice and leaves the timer as it was.
TEST_F(SliceWindowTest, MiddlePressesDoNothing) {
  const bool running = form->Timer1->isActive();
  QTest::mouseClick(View(), Qt::MiddleButton, {}, At(75, 75));
  EXPECT_EQ(S().Temp[75][75], 0.0);
  EXPECT_EQ(form->Slices.ActiveSlice(), -1);
  EXPECT_EQ(form->Timer1->isActive(), running);
}

// Row 40 gets a ramp of distinct values, and the slice runs along it from column 10 to 30. With
// the run paused and the flow set to still, one manual tick refills the chart.
TEST_F(SliceWindowTest, AfterATickTheChartHoldsTheSamples) {
  for (int j = 0; j <= 150; ++j) S().Temp[40][j] = 0.25 + j * 0.001;
  RightDrag({10, 40}, {30, 40});
  form->BtnStartStopClick();
  S().ApplyFlowPattern(FlowPattern::Still);
  form->Timer1Timer();
  TSliceForm* w = form->Slices.At(0);
  w->Chart().Flush();
  const QList<QPointF> points = w->Series1->points();
  // 20 steps give 21 points: x is the sample's index and y is the cell at column 10 + k.
  ASSERT_EQ(points.size(), 21);
  for (int k = 0; k <= 20; ++k) {
    EXPECT_EQ(points[k].x(), k);
    EXPECT_DOUBLE_EQ(points[k].y(), S().Temp[40][10 + k]);
  }
  // The left axis is fixed at -0.1 to 1.1, the bottom axis ends at the last index, and the line is
  // red.
  EXPECT_EQ(w->AxisLeft->min(), -0.1);
  EXPECT_EQ(w->AxisLeft->max(), 1.1);
  EXPECT_EQ(w->AxisBottom->max(), 20.0);
  EXPECT_EQ(w->Series1->color(), QColor(255, 0, 0));
}

// Two slices run along rows 30 and 60 from column 10 to 140, 131 cells each. Once the first window
// is closed, later paints neither refill its chart nor draw its line, while the second slice is
// still drawn green and refilled.
TEST_F(SliceWindowTest, OnlyOccupiedSlotsAreDrawnAndRefilled) {
  form->ScrollBarDiff->setValue(0);
  RightDrag({10, 30}, {140, 30});
  RightDrag({10, 60}, {140, 60});
  form->BtnStartStopClick();
  form->Still1->trigger();
  TSliceForm* first = form->Slices.At(0);
  TSliceForm* second = form->Slices.At(1);
  first->close();
  const int firstPublished = first->Chart().PublishCount();
  form->FormPaint();
  form->FormPaint();
  EXPECT_EQ(first->Chart().PublishCount(), firstPublished) << "a closed slice is not refilled";
  EXPECT_EQ(form->FieldBitmap.pixel(70, 30), qRgb(0, 0, 0)) << "nor drawn";
  EXPECT_EQ(form->FieldBitmap.pixel(70, 60), ToQColor(clGreen).rgb());
  EXPECT_EQ(second->Chart().Pending().size(), 131);
}

// The blob gives the far corner non-zero values. The release lands far off the view and is stored
// unchanged.
TEST_F(SliceWindowTest, AReleaseFarOffTheViewIsSafe) {
  S().DepositBlob(150, 150);
  QTest::mousePress(View(), Qt::RightButton, {}, At(140, 140));
  QTest::mouseMove(View(), At(900, 700));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(-400, 700));
  TSliceForm* w = form->Slices.At(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Record().X1, -400) << "stored as it came";
  EXPECT_EQ(w->Record().Y1, 700);
  form->Timer1Timer();
  w->Chart().Flush();
  const QList<QPointF> points = w->Series1->points();
  // Sampling clamps every cell onto the grid, so every value is a finite temperature between 0 and
  // 1.
  ASSERT_EQ(points.size(), 561);  // n = max(|-400 - 140|, |700 - 140|)
  for (const QPointF& p : points) ASSERT_TRUE(std::isfinite(p.y()) && p.y() >= 0 && p.y() <= 1);
  EXPECT_TRUE(Messages().messages.empty());
}

// Exit is triggered from inside the event loop and exec returns 0. Slot 0 is still occupied
// afterwards, so the slice window's close handler never ran.
TEST_F(SliceWindowTest, ExitRunsNoCloseHandler) {
  RightDrag({10, 30}, {140, 30});
  QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(form->Slices.IsEmpty(0)) << "the slice window's close handler did not run";
  EXPECT_FALSE(form->Slices.At(0)->IsClosed());
}

// A slice along row 75 across the whole width has 151 samples. Over 300 ms of ticks the chart is
// published only a paced number of times, but at least once.
TEST_F(SliceWindowTest, ChartUpdatesArePacedButShowTheLatestTick) {
  RightDrag({0, 75}, {150, 75});
  TSliceForm* w = form->Slices.At(0);
  const int before = w->Chart().PublishCount();
  Pump(300);
  const int published = w->Chart().PublishCount() - before;
  EXPECT_LE(published, 25) << "about 19 frames in 0.3 s, not one per tick";
  EXPECT_GE(published, 1) << "and not stuck";
  // After pausing, depositing at (75, 75) and painting, 40 ms is enough for the chart to show the
  // cell's current value at index 75.
  form->BtnStartStopClick();
  S().DepositBlob(75, 75);
  form->FormPaint();
  Pump(40);
  const QList<QPointF> points = w->Series1->points();
  ASSERT_EQ(points.size(), 151);
  EXPECT_EQ(points[75].y(), S().Temp[75][75]) << "the chart shows the latest refill";
}

}  // namespace
