// The window at the desktop's edges: pointer positions with fractions, as a scale factor above 1
// gives them, and windows that would open partly off the screen.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ui_test_support.h"
#include "ui/Unit3.h"
#include "ui/window_placement.h"

// A point as a failed expectation shows it: "(894, 277)". Qt's own types live in the global
// namespace, where the test's printer must be for the test framework to find it.
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << ", " << p.y() << ")";
}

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

// Chart windows beside the main window (--chart-windows beside): the places for one to four
// charts of the design size, for screens from 1024 x 768 to 1600 x 1200, a work area under a
// panel, and main windows at the design place, at the right edge and at the top-left corner.
TEST(ChartPlacesBeside, GivesPlacesOnTheScreenClearOfTheMainWindowAndOfEachOther) {
  const QSize chart(374, 231);
  const QRect designMain(198, 277, 696, 480);
  struct Case {
    const char* what;
    QRect main;
    QRect available;
    std::vector<QPoint> places;  // for four charts
  } cases[] = {
      {"1280 x 1024: a column of three on the right, then below",
       designMain,
       {0, 0, 1280, 1024},
       {{894, 277}, {894, 508}, {894, 739}, {198, 757}}},
      {"1600 x 1200: as on 1280 x 1024",
       designMain,
       {0, 0, 1600, 1200},
       {{894, 277}, {894, 508}, {894, 739}, {198, 757}}},
      {"1024 x 768: no room right, left or below; a row above",
       designMain,
       {0, 0, 1024, 768},
       {{198, 46}, {572, 46}}},
      {"the main window at the right edge: a column on its left",
       {584, 100, 696, 480},
       {0, 0, 1280, 1024},
       {{210, 100}, {210, 331}, {210, 562}, {210, 793}}},
      {"a work area from y = 100 to 700: two on the right",
       {198, 220, 696, 480},
       {0, 100, 1280, 600},
       {{894, 220}, {894, 451}}},
      {"a main window above the area's top: the column starts at the top",
       {198, -50, 696, 480},
       {0, 0, 1280, 1024},
       {{894, 0}, {894, 231}, {894, 462}, {894, 693}}},
      {"a second screen to the right of the first",
       {1400, 0, 696, 480},
       {1280, 0, 1920, 1080},
       {{2096, 0}, {2096, 231}, {2096, 462}, {2096, 693}}},
      {"a main window lower than two charts: the row below it passes the column's second by",
       {0, 0, 696, 300},
       {0, 0, 1280, 600},
       {{696, 0}, {696, 231}, {0, 300}}},
      {"a main window that fills the screen: no place", {0, 32, 1392, 960}, {0, 0, 640, 512}, {}},
  };
  for (const Case& c : cases) {
    for (int count = 1; count <= 4; ++count) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(count) + " charts");
      const std::vector<QRect> places = ChartPlacesBeside(c.main, chart, c.available, count);
      std::vector<QPoint> corners;
      for (const QRect& p : places) corners.push_back(p.topLeft());
      const std::size_t want = std::min<std::size_t>(count, c.places.size());
      EXPECT_EQ(corners, std::vector<QPoint>(c.places.begin(), c.places.begin() + want));
      for (std::size_t a = 0; a < places.size(); ++a) {
        EXPECT_EQ(places[a].size(), chart);
        EXPECT_TRUE(c.available.contains(places[a])) << a;
        EXPECT_FALSE(places[a].intersects(c.main)) << a;
        for (std::size_t b = a + 1; b < places.size(); ++b)
          EXPECT_FALSE(places[a].intersects(places[b])) << a << " and " << b;
      }
    }
  }
}

// Each slot has its own place, so a chart reopened in a freed slot takes the freed place; on a
// screen with fewer places than slots, a slot shares an earlier one's, moved down and right of
// it where that keeps it on the screen and off the main window.
TEST(ChartPlaceBeside, GivesEachSlotItsOwnPlaceAndSharesPlacesWhereTheScreenHasTooFew) {
  const QSize chart(374, 231);
  const struct {
    const char* what;
    QRect main;
    QRect available;
    int slot;
    std::optional<QPoint> expected;
  } cases[] = {
      {"slot 0", {198, 277, 696, 480}, {0, 0, 1280, 1024}, 0, QPoint(894, 277)},
      {"slot 3", {198, 277, 696, 480}, {0, 0, 1280, 1024}, 3, QPoint(198, 757)},
      {"slot 3 of three places: slot 0's, moved",
       {0, 0, 696, 480},
       {0, 0, 1280, 700},
       3,
       QPoint(728, 32)},
      {"slot 2 of two places: slot 0's, where moving it would leave the screen",
       {198, 220, 696, 480},
       {0, 100, 1280, 600},
       2,
       QPoint(894, 220)},
      {"slot 3 of two places: slot 1's, where moving it would cover the main window",
       {198, 277, 696, 480},
       {0, 0, 1024, 768},
       3,
       QPoint(572, 46)},
      {"no place at all", {0, 32, 1392, 960}, {0, 0, 640, 512}, 0, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChartPlaceBeside(c.main, chart, c.available, c.slot), c.expected) << c.what;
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
