// The window at the desktop's edges: pointer positions with fractions, as a scale factor above 1
// gives them, and windows that would open partly off the screen.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "tests/ui_test_support.h"
#include "ui/Unit3.h"
#include "ui/window_placement.h"

namespace {

// How Qt hands a widget a pointer position with a fraction, as a scale factor above 1 gives
// it. Qt 6.4 rounds the local position to whole pixels and keeps the window position exact;
// Qt 6.8 keeps both exact. The pointer must land in the same cell either way.
enum class Delivery { RoundedLocal, ExactLocal };
constexpr Delivery kDeliveries[] = {Delivery::RoundedLocal, Delivery::ExactLocal};

const char* Name(Delivery d) {
  return d == Delivery::RoundedLocal ? "local position rounded (Qt 6.4)"
                                     : "local position exact (Qt 6.8)";
}

// Sends `widget` a mouse event at the exact logical position `exact`, delivered as `delivery`.
void SendFractional(Delivery delivery, QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                    QPointF exact) {
  const QPointF scene = widget->mapTo(widget->window(), exact);
  const QPointF global = widget->mapToGlobal(exact);
  const QPointF local = delivery == Delivery::RoundedLocal ? QPointF(exact.toPoint()) : exact;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, local, scene, global, button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Columns of row `row` of Temp that hold `value`, as a first and a last column (or -1, -1).
std::pair<int, int> SpanOnRow(const FieldState& s, int row, double value) {
  int first = -1, last = -1;
  for (int j = 0; j <= s.NX; ++j)
    if (s.Temp[row][j] == value) {
      if (first < 0) first = j;
      last = j;
    }
  return {first, last};
}

using FractionalPositionTest = WindowTest;

TEST_F(FractionalPositionTest, ADepositLandsInTheCellThePointerIsIn) {
  form->BtnStartStopClick();
  form->RadioGroupBlobSz->SetItemIndex(0);  // Small: columns x - 2 to x + 1
  form->RadioGroupBlobSzClick();
  struct Case {
    QPointF at;
    int column, row;
  } cases[] = {{{60.5, 20.0}, 60, 20}, {{60.9, 40.75}, 60, 40}, {{99.5, 99.5}, 99, 99}};
  for (const Delivery d : kDeliveries)
    for (const Case& c : cases) {
      S().ResetFields();
      SendFractional(d, form->TempPntBox, QEvent::MouseButtonPress, Qt::LeftButton, c.at);
      SendFractional(d, form->TempPntBox, QEvent::MouseButtonRelease, Qt::LeftButton, c.at);
      EXPECT_EQ(SpanOnRow(S(), c.row, 1.0), std::make_pair(c.column - 2, c.column + 1))
          << "at " << c.at.x() << ", " << c.at.y() << ", " << Name(d);
      EXPECT_EQ(S().Temp[c.row - 2][c.column], 1.0) << "first row of the square, " << Name(d);
      EXPECT_EQ(S().Temp[c.row + 2][c.column], 0.0) << "one row below the square, " << Name(d);
    }
}

TEST_F(FractionalPositionTest, SliceEndPointsAreTheCellsPressedAndReleased) {
  for (const Delivery d : kDeliveries) {
    const int slot = d == Delivery::RoundedLocal ? 0 : 1;
    SendFractional(d, form->TempPntBox, QEvent::MouseButtonPress, Qt::RightButton, {10.5, 20.5});
    SendFractional(d, form->TempPntBox, QEvent::MouseMove, Qt::RightButton, {70.6, 40.5});
    ASSERT_TRUE(form->TempPntBox->Line().has_value()) << Name(d);
    EXPECT_EQ(form->TempPntBox->Line()->p2(), QPoint(70, 40))
        << "the rubber band's end, " << Name(d);
    SendFractional(d, form->TempPntBox, QEvent::MouseButtonRelease, Qt::RightButton, {120.5, 60.5});
    TSliceForm* window = form->Slices.At(slot);
    ASSERT_NE(window, nullptr) << Name(d);
    const SliceRecord& r = window->Record();
    EXPECT_EQ(std::make_tuple(r.X0, r.Y0, r.X1, r.Y1), std::make_tuple(10, 20, 120, 60)) << Name(d);
  }
}

TEST_F(FractionalPositionTest, TheScaleRowIsTheOneThePointerIsIn) {
  for (const Delivery d : kDeliveries) {
    S().BlobTemp = 0.0;
    SendFractional(d, form->BlobTempSc, QEvent::MouseButtonPress, Qt::LeftButton, {40.0, 32.5});
    EXPECT_EQ(S().BlobTemp, 32.0 / 65.0) << Name(d);
  }
}

TEST(FitOnScreen, KeepsTheDesignPositionWhereTheWindowFitsAndMovesItJustEnoughElsewhere) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect panelAtTop(0, 30, 1280, 994);
  const QRect secondScreen(1280, 0, 640, 512);
  struct Case {
    QPoint design;
    QSize size;
    QRect available;
    QPoint expected;
  } cases[] = {
      {{198, 277}, {696, 480}, screen, {198, 277}},         // fits: as designed
      {{198, 277}, {696, 480}, {0, 0, 640, 512}, {0, 32}},  // scale 2: wider than the screen
      {{700, 600}, {696, 480}, screen, {584, 544}},         // runs off right and bottom
      {{198, 10}, {696, 480}, panelAtTop, {198, 30}},       // under a top panel
      {{435, 461}, {374, 231}, {0, 0, 640, 512}, {266, 281}},
      {{1400, 100}, {374, 231}, secondScreen, {1400, 100}},
      {{1700, 400}, {374, 231}, secondScreen, {1546, 281}},
      {{-50, -20}, {374, 231}, screen, {0, 0}},
      {{100, 100}, {2000, 2000}, screen, {0, 0}},  // larger than the screen: its top-left corner
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitOnScreen(c.design, c.size, c.available), c.expected)
        << c.design.x() << "," << c.design.y() << " " << c.size.width() << "x" << c.size.height();
}

TEST_F(WindowTest, WindowsOpenInsideTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  auto inside = [&](const QWidget& w) {
    return w.x() >= available.x() && w.y() >= available.y() &&
           (w.x() + w.width() <= available.right() + 1 || w.x() == available.x()) &&
           (w.y() + w.height() <= available.bottom() + 1 || w.y() == available.y());
  };
  EXPECT_TRUE(inside(*form)) << form->x() << "," << form->y() << " on " << available.width() << "x"
                             << available.height();
  EXPECT_EQ(form->pos(), FitOnScreen({198, 277}, form->size(), available));
  QTest::mousePress(form->TempPntBox, Qt::RightButton, {}, QPoint(10, 10));
  QTest::mouseRelease(form->TempPntBox, Qt::RightButton, {}, QPoint(40, 10));
  TSliceForm* slice = form->Slices.At(0);
  ASSERT_NE(slice, nullptr);
  EXPECT_TRUE(inside(*slice));
  EXPECT_EQ(slice->pos(), FitOnScreen({435, 461}, slice->size(), available));
}

}  // namespace
