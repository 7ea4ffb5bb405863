// Mouse work on a slice window. Its chart takes no mouse input at all: a second button pressed
// while a first one is held on a Qt Charts 6.4 view crashes inside Qt Charts.
#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QWheelEvent>

#include "tests/slice_window_fixture.h"

namespace {

// The first button is held down while the second one is pressed.
struct ButtonPair {
  Qt::MouseButton first;
  Qt::MouseButton second;
};

// The test runs once for each of the six ordered pairs of left, right and middle buttons listed at
// the end of the file.
class SliceWindowMouseTest : public SliceFixture,
                             public ::testing::WithParamInterface<ButtonPair> {};

// Press one button on the chart, move off it (onto the window's margin, or out of the window)
// while holding it, press another: the sequence that crashed.
TEST_P(SliceWindowMouseTest, ASecondButtonPressedOffTheChartIsHarmless) {
  // Each run opens a fresh slice, which takes slot 0.
  const ButtonPair buttons = GetParam();
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  QWindow* window = w->windowHandle();
  const QPoint onChart = w->SliceChart->geometry().center();
  // The first point shares the chart's centre row at x = 5, on the window's margin. The second
  // lies 40 pixels past the window's right edge.
  const QPoint offPoints[] = {QPoint(5, onChart.y()), QPoint(w->width() + 40, 20)};
  for (const QPoint off : offPoints) {
    // Press the first button on the chart, leave it, press the second button off the chart, come
    // back, then release both in reverse order.
    QTest::mousePress(window, buttons.first, {}, onChart);
    QTest::mouseMove(window, off);
    QTest::mousePress(window, buttons.second, {}, off);
    QTest::mouseMove(window, onChart);
    QTest::mouseRelease(window, buttons.second, {}, onChart);
    QTest::mouseRelease(window, buttons.first, {}, onChart);
    // An active popup, such as a context menu, takes the mouse events that follow, so it is closed
    // before the next round.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Pump(5);
  }
  // The window is still shown and still holds slot 0, and no message was raised.
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(form->Slices.At(0), w);
  EXPECT_TRUE(Messages().messages.empty());
}

// Counts the mouse events that reach an object.
class MouseCounter : public QObject {
 public:
  // The count is public so the test can read it after the events have been sent.
  int count = 0;

 protected:
  // Counts widget mouse and wheel events and their graphics-scene forms, including scene context
  // menus. Returning false lets every event carry on unchanged, so the filter only watches.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::GraphicsSceneMousePress:
      case QEvent::GraphicsSceneMouseRelease:
      case QEvent::GraphicsSceneMouseMove:
      case QEvent::GraphicsSceneWheel:
      case QEvent::GraphicsSceneContextMenu:
        ++count;
        break;
      default:
        break;
    }
    return false;
  }
};

TEST_F(SliceFixture, TheChartGetsNoMouseInputAndTheWindowGetsItAll) {
  TSliceForm* w = OpenSlice({10, 40}, {140, 90});
  ASSERT_NE(w, nullptr);
  // One counter each on the window, the chart view, the view's viewport and its graphics scene, so
  // it is clear at which layer the input stops.
  MouseCounter onWindow, onView, onViewport, onScene;
  w->installEventFilter(&onWindow);
  w->SliceChart->installEventFilter(&onView);
  w->SliceChart->viewport()->installEventFilter(&onViewport);
  w->SliceChart->scene()->installEventFilter(&onScene);
  // With NoFocus the chart cannot take keyboard focus either.
  EXPECT_EQ(w->SliceChart->focusPolicy(), Qt::NoFocus);

  QWindow* window = w->windowHandle();
  const QPoint onChart = w->SliceChart->geometry().center();
  QTest::mouseMove(window, onChart);
  QTest::mousePress(window, Qt::LeftButton, {}, onChart);
  QTest::mouseMove(window, onChart + QPoint(20, 10));
  QTest::mouseRelease(window, Qt::LeftButton, {}, onChart + QPoint(20, 10));
  QTest::mouseDClick(window, Qt::LeftButton, {}, onChart);
  // An angle delta of 120 is one standard wheel notch.
  QWheelEvent wheel(onChart, w->mapToGlobal(onChart), {}, QPoint(0, 120), {}, {}, Qt::NoScrollPhase,
                    false);
  // The wheel event is sent to the native window, like the QTest mouse events above, so it goes
  // through the same dispatch.
  QCoreApplication::sendEvent(window, &wheel);
  // Moves, presses, releases, the double click and the wheel all reach the window. Only a lower
  // bound is checked, while the chart's view, its viewport and its scene must see none.
  EXPECT_GE(onWindow.count, 6);
  EXPECT_EQ(onView.count, 0);
  EXPECT_EQ(onViewport.count, 0);
  EXPECT_EQ(onScene.count, 0);
}

INSTANTIATE_TEST_SUITE_P(ButtonPairs, SliceWindowMouseTest,
                         ::testing::Values(ButtonPair{Qt::LeftButton, Qt::RightButton},
                                           ButtonPair{Qt::RightButton, Qt::LeftButton},
                                           ButtonPair{Qt::LeftButton, Qt::MiddleButton},
                                           ButtonPair{Qt::MiddleButton, Qt::LeftButton},
                                           ButtonPair{Qt::RightButton, Qt::MiddleButton},
                                           ButtonPair{Qt::MiddleButton, Qt::RightButton}));

}  // namespace
