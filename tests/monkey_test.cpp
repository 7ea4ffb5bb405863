// A seeded random stream of user events through every handler of the real windows, with the
// program's invariants checked after each event. Reproducible from its seed, which it prints
// when it fails; MONKEY_SEED and MONKEY_EVENTS override the defaults.
#include <QAction>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/field_checks.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

unsigned long EnvOr(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoul(v, nullptr, 10) : fallback;
}

// Answers the slice windows' save dialogs at once: a cancel, a file in a scratch folder, or a
// path in a folder that does not exist.
class MonkeyDialog : public SaveDialog {
 public:
  explicit MonkeyDialog(unsigned seed) : rng_(seed) {}
  QString AskPath(QWidget*, const QString&, const QString&, const QString&,
                  const QString& suffix) override {
    switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
      case 0:
        return {};
      case 1:
        return dir_.filePath("monkey." + suffix);
      default:
        return dir_.filePath("missing/monkey." + suffix);
    }
  }

 private:
  std::mt19937 rng_;
  QTemporaryDir dir_;
};

class Monkey {
 public:
  Monkey(TForm1& form, unsigned seed) : form_(form), rng_(seed) {}

  // Performs one random user action and returns its description.
  std::string Step() {
    int kind = Pick(0, 99);
    std::ostringstream what;
    // While a button is held on the view the pointer cannot click another control.
    const bool mouseElsewhere = (kind >= 47 && kind < 60) || (kind >= 72 && kind < 78);
    if (held_ && mouseElsewhere) kind = 0;
    if (kind < 30) {
      MouseOnView(what);
    } else if (kind < 40) {
      QAction* actions[] = {form_.LeftToRight1, form_.DiagDown1, form_.Explode1, form_.Swirl1,
                            form_.Still1,       form_.Implode1,  form_.Wave1,    form_.About1};
      const int a = Pick(0, 7);
      what << "menu " << actions[a]->objectName().toStdString();
      actions[a]->trigger();
    } else if (kind < 47) {
      const int position = Pick(0, 100);
      what << "scroll bar " << position;
      form_.ScrollBarDiff->setValue(position);
    } else if (kind < 54) {
      RadioGroup* group = Pick(0, 1) ? form_.RadioGroupBlobSz : form_.NSchemeGroup;
      const int item = Pick(0, group->Count() - 1);
      what << "radio " << group->objectName().toStdString() << " " << item;
      QTest::mouseClick(group->Item(item), Qt::LeftButton);
    } else if (kind < 60) {
      const int y = Pick(0, form_.BlobTempSc->height() - 1);
      what << "scale row " << y;
      QTest::mouseClick(form_.BlobTempSc, Qt::LeftButton, {}, QPoint(Pick(0, 88), y));
    } else if (kind < 66) {
      // The button, as the keyboard reaches it even during a drag.
      what << "start/pause";
      form_.BtnStartStop->click();
      expectRunning_ = !expectRunning_;
    } else if (kind < 72) {
      const int slot = Pick(0, NSlices - 1);
      TSliceForm* w = form_.Slices.At(slot);
      what << "close slice " << slot;
      if (w != nullptr && slot != form_.Slices.ActiveSlice()) w->close();
    } else if (kind < 78) {
      MouseOnSliceWindow(what);
    } else {
      const int ms = Pick(0, 2);
      what << "run " << ms << " ms";
      Pump(ms);
    }
    return what.str();
  }

  std::string Held() const {
    return "held " + std::to_string(int(held_)) + (grabOnView_ ? " grab view" : " grab other");
  }

  // Checks every invariant; returns an empty string when all hold.
  std::string Check() {
    const auto& table = form_.Slices;
    if (table.ActiveSlice() != -1 && (table.ActiveSlice() < 0 || table.ActiveSlice() >= NSlices ||
                                      table.IsEmpty(table.ActiveSlice())))
      return "ActiveSlice is neither -1 nor a taken slot";
    std::set<TSliceForm*> expectedVisible;
    for (int k = 0; k < NSlices; ++k) {
      TSliceForm* w = table.At(k);
      if (w == nullptr) continue;
      if (w->IsClosed()) return "a closed window still holds a slot";
      if (w->Record().SliceNo != k) return "a window sits in another slot than its own";
      if (k != table.ActiveSlice()) expectedVisible.insert(w);
      if (k == table.ActiveSlice() && w->isVisible()) return "the slice being drawn is visible";
    }
    std::set<TSliceForm*> visible;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<TSliceForm*>(w); s && s->isVisible()) visible.insert(s);
    if (visible != expectedVisible) return "the slice table disagrees with the visible windows";

    if (OverflowSeen()) expectRunning_ = false;
    if (form_.Timer1->isActive() != expectRunning_)
      return "Timer1 runs when it should not, or stands when it should run";
    if (form_.BtnStartStop->text() != "Pause" && form_.BtnStartStop->text() != "Start")
      return "the button shows neither caption";

    if (!AllTempFinite(*form_.State)) return "a non-finite temperature";
    for (int k = 0; k < NSlices; ++k)
      if (TSliceForm* w = table.At(k)) {
        for (const QPointF& p : w->Chart().Pending())
          if (!std::isfinite(p.y())) return "a non-finite sample";
        for (const QPointF& p : w->Series1->points())
          if (!std::isfinite(p.y())) return "a non-finite chart point";
      }
    for (std::size_t m = checkedMessages_; m < Messages().messages.size(); ++m) {
      const QString& text = Messages().messages[m].text;
      const bool known = text == "Too many slices - delete a few" ||
                         text.startsWith("Advection Diffusion Simulator.") ||
                         text.contains("too large to represent") ||
                         text.startsWith("Could not save \"");
      if (!known) return "unexpected message: " + text.toStdString();
    }
    checkedMessages_ = Messages().messages.size();
    return {};
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  bool OverflowSeen() {
    for (std::size_t m = checkedMessages_; m < Messages().messages.size(); ++m)
      if (Messages().messages[m].text.contains("too large to represent")) return true;
    return false;
  }

  // A point of the field view in its own pixels: mostly on it, sometimes just left of it (an
  // empty margin of the window) or far outside the window, never over another control.
  QPoint ViewPixel() {
    switch (Pick(0, 9)) {
      case 0:
        return {Pick(-45, -2), Pick(0, 150)};
      case 1:
        return {Pick(0, 1) ? Pick(-900, -100) : Pick(700, 1500), Pick(-600, 900)};
      default:
        return {Pick(0, 150), Pick(0, 150)};
    }
  }

  // Mouse work through the window, so that the implicit grab decides who gets each event, as
  // it does for a user. The expected timer state follows the same rules as the handlers.
  void MouseOnView(std::ostringstream& what) {
    QWindow* window = form_.windowHandle();
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const int b = Pick(0, 2);
    const QPoint pixel = ViewPixel();
    const QPoint p = form_.TempPntBox->mapTo(&form_, pixel);
    const bool inView = pixel.x() >= 0 && pixel.x() <= 150 && pixel.y() >= 0 && pixel.y() <= 150;
    const bool drawing = form_.Slices.ActiveSlice() != -1;
    const int action = Pick(0, 2);
    // A press or release somewhere new comes after a move there, as with a real pointer; while
    // a slice is drawn, any move stops the run.
    const bool moved = p != lastPos_;
    const bool sent = action == 1 || (action == 0) != bool(held_ & buttons[b]);
    if (action != 1 && sent) {
      if (moved && drawing) expectRunning_ = false;
      lastPos_ = p;
    }
    if (action == 0) {
      what << "press " << b << " at " << pixel.x() << "," << pixel.y();
      if (held_ & buttons[b]) return;  // a button already down cannot be pressed again
      const bool toView = held_ ? grabOnView_ : inView;
      if (!held_) grabOnView_ = inView;
      const bool freeSlot = form_.Slices.FirstFree() != -1;
      QTest::mousePress(window, buttons[b], {}, p);
      held_ |= buttons[b];
      if (toView && b == 1 && !drawing && freeSlot) expectRunning_ = false;
    } else if (action == 1) {
      what << "move to " << pixel.x() << "," << pixel.y();
      QTest::mouseMove(window, p);
      if (drawing && moved) expectRunning_ = false;
      lastPos_ = p;
    } else {
      what << "release " << b << " at " << pixel.x() << "," << pixel.y();
      if (!(held_ & buttons[b])) return;
      const bool toView = grabOnView_;
      QTest::mouseRelease(window, buttons[b], {}, p);
      held_ &= ~buttons[b];
      if (!held_) grabOnView_ = false;
      if (toView && b == 1 && drawing) expectRunning_ = true;
    }
  }

  // Mouse work on a shown slice window, through its own window: a button pressed on the chart
  // and a second one off it (onto the margin, below the chart or outside the window), or a
  // right click that opens the context menu and one of its commands or none.
  void MouseOnSliceWindow(std::ostringstream& what) {
    std::vector<int> shown;
    for (int k = 0; k < NSlices; ++k)
      if (TSliceForm* w = form_.Slices.At(k); w && w->isVisible()) shown.push_back(k);
    if (shown.empty()) {
      what << "no slice window to press on";
      return;
    }
    const int slot = shown[Pick(0, static_cast<int>(shown.size()) - 1)];
    TSliceForm* w = form_.Slices.At(slot);
    QWindow* window = w->windowHandle();
    const QRect chart = w->SliceChart->geometry();
    const QPoint onChart(Pick(chart.left(), chart.right()), Pick(chart.top(), chart.bottom()));
    const QPoint offPoints[] = {
        {Pick(0, chart.left() - 1), Pick(0, w->height() - 1)},
        {Pick(0, w->width() - 1), Pick(chart.bottom() + 1, w->height() - 1)},
        {w->width() + Pick(1, 300), Pick(-100, w->height() + 100)}};
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    if (Pick(0, 1) == 0) {
      const int b1 = Pick(0, 2);
      const int b2 = (b1 + Pick(1, 2)) % 3;
      const QPoint off = offPoints[Pick(0, 2)];
      what << "slice " << slot << ": press " << b1 << " on the chart, move off, press " << b2;
      QTest::mouseMove(window, onChart);
      QTest::mousePress(window, buttons[b1], {}, onChart);
      QTest::mouseMove(window, off);
      QTest::mousePress(window, buttons[b2], {}, off);
      QTest::mouseRelease(window, buttons[b2], {}, off);
      QTest::mouseRelease(window, buttons[b1], {}, off);
    } else {
      const QPoint at = Pick(0, 1) ? onChart : offPoints[Pick(0, 1)];
      what << "slice " << slot << ": right click at " << at.x() << "," << at.y();
      QTest::mouseClick(window, Qt::RightButton, {}, at);
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
      auto* menu = qobject_cast<QMenu*>(popup);
      const int choice = Pick(0, 3);
      popup->close();
      if (menu != nullptr && choice < menu->actions().size()) {
        what << ", then " << menu->actions()[choice]->objectName().toStdString();
        menu->actions()[choice]->trigger();
      } else {
        what << ", then no command";
      }
    }
  }

  TForm1& form_;
  std::mt19937 rng_;
  bool expectRunning_ = true;
  Qt::MouseButtons held_;
  bool grabOnView_ = false;
  QPoint lastPos_{-1, -1};
  std::size_t checkedMessages_ = 0;
};

TEST_F(WindowTest, MonkeyStreamKeepsEveryInvariant) {
  const unsigned seed = static_cast<unsigned>(EnvOr("MONKEY_SEED", 20261215));
  const unsigned long events = EnvOr("MONKEY_EVENTS", 20000);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  MonkeyDialog dialog(seed);
  TApplication::Instance()->SetSaveDialog(&dialog);
  struct RestoreDialog {
    ~RestoreDialog() { TApplication::Instance()->SetSaveDialog(nullptr); }
  } restoreDialog;
  Monkey monkey(*form, seed);
  QElapsedTimer clock;
  clock.start();
  std::deque<std::string> recent;  // the last few events, for the failure report
  for (unsigned long e = 0; e < events; ++e) {
    const std::string what = monkey.Step();
    recent.push_back(std::to_string(e) + ": " + what +
                     (form->Timer1->isActive() ? " [running]" : " [stopped]") + " slice " +
                     std::to_string(form->Slices.ActiveSlice()) + " " + monkey.Held());
    if (recent.size() > 12) recent.pop_front();
    const std::string broken = monkey.Check();
    if (!broken.empty()) {
      std::string history;
      for (const std::string& r : recent) history += "\n  " + r;
      FAIL() << "seed " << seed << ", event " << e << " (" << what << "): " << broken
             << "\nlast events:" << history;
    }
    ASSERT_LT(clock.elapsed(), 150000) << "seed " << seed << ": over the time bound at event " << e;
  }
  std::printf("monkey: %lu events from seed %u in %.1f s\n", events, seed, clock.elapsed() / 1e3);
}

}  // namespace
