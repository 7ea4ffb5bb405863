#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <functional>
#include <utility>

#include "display/pictures.h"
#include "sim/flow_table.h"
#include "tests/sim_fixture.h"
#include "tests/ui_test_support.h"

namespace {

QRgb PixelOf(QWidget* widget, int x, int y) {
  return widget->grab().toImage().pixel(x, y);
}

TEST_F(WindowTest, EveryComponentCarriesItsDesignName) {
  const char* names[] = {
      "Form1",     "Timer1",       "Label1",       "Label2",    "RadioGroupBlobSz",
      "BlobEg",    "GroupBox1",    "BlobTempSc",   "MainMenu1", "File1",
      "Exit1",     "FlowPattern1", "Help1",        "About1",    "ScrollBarDiff",
      "Label5",    "DiffLabel",    "Label6",       "FlowLabel", "LeftToRight1",
      "DiagDown1", "Explode1",     "Swirl1",       "Still1",    "Implode1",
      "Wave1",     "NSchemeGroup", "BtnStartStop", "Panel1",    "TempPntBox"};
  for (const char* name : names) {
    const bool found = form->objectName() == name || form->findChild<QObject*>(name) != nullptr;
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(WindowTest, StartUpState) {
  EXPECT_EQ(form->windowTitle(), "Advection Diffusion Simulator");
  EXPECT_EQ(form->size(), QSize(696, 480));
  EXPECT_EQ(form->Label1->text(), "0.00") << "no tick has run yet";
  EXPECT_EQ(form->DiffLabel->text(), "0");
  EXPECT_EQ(form->FlowLabel->text(), "Left To Right");
  EXPECT_EQ(form->RadioGroupBlobSz->ItemIndex(), 1);
  EXPECT_EQ(form->NSchemeGroup->ItemIndex(), 0);
  EXPECT_EQ(S().BlobSz, 5);
  EXPECT_EQ(S().BlobTemp, 1.0);
  EXPECT_EQ(form->BlobEg->size(), QSize(10, 10));
  EXPECT_EQ(form->BlobEg->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(form->BtnStartStop->text(), "Pause");
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 1);
  EXPECT_EQ(form->Timer1->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(form->TempPntBox->size(), QSize(151, 151));
  EXPECT_EQ(form->Panel1->size(), QSize(153, 153));
  EXPECT_EQ(S().NX, 150);
  EXPECT_EQ(S().Time, 0.0);
  EXPECT_EQ(S().MaxVelSq, 1.0);
}

// The window's state right after start-up, field for field and cell for cell, against the
// known start-up values written out here, not against the code the window itself calls: a
// 150 x 150 grid of cells 1/150 wide, a Medium blob of temperature 1, no diffusion, time 0, a
// cold field and the left-to-right flow (VelX 1, VelY 0, so MaxVelSq 1) over the used cells, and
// 0 everywhere past them.
TEST_F(WindowTest, StartsFromTheKnownStartUpValues) {
  const FieldState& s = S();
  EXPECT_EQ(s.NX, 150);
  EXPECT_EQ(s.NY, 150);
  EXPECT_EQ(s.DX, 1.0 / 150);
  EXPECT_EQ(s.DY, 1.0 / 150);
  EXPECT_EQ(s.BlobSz, 5);
  EXPECT_EQ(s.BlobTemp, 1.0);
  EXPECT_EQ(s.Diff, 0.0);
  EXPECT_EQ(s.Time, 0.0);
  EXPECT_EQ(s.MaxVelSq, 1.0);
  int wrong = 0;
  for (int i = 0; i < GridCapacity; ++i)
    for (int j = 0; j < GridCapacity; ++j) {
      const bool used = i <= 150 && j <= 150;
      const double velX = used ? 1.0 : 0.0;
      if (s.Temp[i][j] != 0.0 || s.VelX[i][j] != velX || s.VelY[i][j] != 0.0) {
        if (++wrong <= 5)
          ADD_FAILURE() << "cell [" << i << "][" << j << "]: Temp " << s.Temp[i][j] << ", VelX "
                        << s.VelX[i][j] << ", VelY " << s.VelY[i][j];
      }
    }
  EXPECT_EQ(wrong, 0) << "cells unlike the start-up values";
}

TEST_F(WindowTest, CaptionsNeverRunIntoTheirValues) {
  const std::pair<QLabel*, QLabel*> pairs[] = {{form->Label2, form->Label1},
                                               {form->Label5, form->DiffLabel},
                                               {form->Label6, form->FlowLabel}};
  for (const auto& [caption, value] : pairs) {
    EXPECT_LT(caption->geometry().right(), value->x()) << caption->objectName().toStdString();
    EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
    EXPECT_EQ(caption->y(), value->y());
  }
}

TEST_F(WindowTest, FirstTickShowsZeroAndABlackFieldWithRightwardArrows) {
  form->Timer1Timer();
  EXPECT_EQ(form->Label1->text(), "0");
  EXPECT_GT(S().Time, 0.0);
  const QImage view = form->TempPntBox->grab().toImage();
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y <= 150; y += ArrowSpacing)
    for (int x = 0; x <= 150; x += ArrowSpacing)
      for (int k = 0; k < 10 && x + k <= 150; ++k) ASSERT_EQ(view.pixel(x + k, y), white);
  EXPECT_EQ(view.pixel(12, 12), qRgb(0, 0, 0));
  EXPECT_EQ(view.pixel(150, 149), qRgb(0, 0, 0));
}

// While the run is paused nothing calls FormPaint, yet every repaint the window system asks for
// (an uncovered or restored view) shows the latest picture, not the panel behind it.
TEST_F(WindowTest, TheViewKeepsItsPictureWhenRepaintedWhilePaused) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->BtnStartStopClick();
  S().DepositBlob(75, 75);
  form->FormPaint();
  Pump(40);  // the paced repaint that FormPaint asked for
  for (int repaint = 0; repaint < 3; ++repaint) {
    const int paints = form->TempPntBox->PaintCount();
    // Into a fresh surface, as an exposed area is painted.
    EXPECT_EQ(PixelOf(form->TempPntBox, 74, 74), qRgb(255, 0, 0)) << "repaint " << repaint;
    EXPECT_EQ(PixelOf(form->TempPntBox, 120, 120), qRgb(0, 0, 0)) << "repaint " << repaint;
    EXPECT_GT(form->TempPntBox->PaintCount(), paints) << "the view was painted again";
  }
}

TEST_F(WindowTest, PauseAndResume) {
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Start");
  const QString shown = form->Label1->text();
  const double time = S().Time;
  Pump(30);
  EXPECT_EQ(form->Label1->text(), shown);
  EXPECT_EQ(S().Time, time);

  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Pause");
  Pump(30);
  EXPECT_GT(S().Time, time);
}

TEST_F(WindowTest, ScrollBarSetsTheDiffusion) {
  const std::pair<int, const char*> cases[] = {
      {37, "0.0037"}, {100, "0.01"}, {1, "0.0001"}, {0, "0"}};
  for (const auto& [position, text] : cases) {
    form->ScrollBarDiff->setValue(position);
    EXPECT_DOUBLE_EQ(S().Diff, position * 0.0001);
    EXPECT_EQ(form->DiffLabel->text(), text);
    EXPECT_GE(form->DiffLabel->width(), form->DiffLabel->fontMetrics().horizontalAdvance(text))
        << "clipped";
  }
}

TEST_F(WindowTest, BlobSizesSetTheSizeAndTheSwatch) {
  const struct {
    int item, blobSz, side;
  } cases[] = {{0, 2, 4}, {2, 20, 40}, {1, 5, 10}};
  for (const auto& c : cases) {
    QTest::mouseClick(form->RadioGroupBlobSz->Item(c.item), Qt::LeftButton);
    EXPECT_EQ(S().BlobSz, c.blobSz);
    EXPECT_EQ(form->BlobEg->size(), QSize(c.side, c.side));
  }
}

TEST_F(WindowTest, ScaleClicksPickTheBlobTemperature) {
  QTest::mouseClick(form->BlobTempSc, Qt::LeftButton, {}, QPoint(40, 0));
  EXPECT_EQ(S().BlobTemp, 0.0);
  EXPECT_EQ(form->BlobEg->palette().color(QPalette::Window), QColor(0, 0, 0));

  QTest::mouseClick(form->BlobTempSc, Qt::RightButton, {}, QPoint(40, 32));
  EXPECT_DOUBLE_EQ(S().BlobTemp, 32.0 / 65.0);
  EXPECT_EQ(form->BlobEg->palette().color(QPalette::Window), QColor(125, 0, 0));

  QTest::mouseClick(form->RadioGroupBlobSz->Item(2), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(S().BlobTemp, 32.0 / 65.0) << "the size choice keeps the temperature";
  EXPECT_EQ(form->BlobEg->size(), QSize(40, 40));
  EXPECT_EQ(form->BlobEg->palette().color(QPalette::Window), QColor(125, 0, 0));
}

TEST_F(WindowTest, ScaleShowsBlackToRed) {
  const QImage scale = form->BlobTempSc->grab().toImage();
  EXPECT_EQ(scale.pixel(10, 0), qRgb(0, 0, 0));
  EXPECT_EQ(scale.pixel(10, 32), qRgb(125, 0, 0));
  EXPECT_EQ(scale.pixel(10, 64), qRgb(251, 0, 0));
}

TEST_F(WindowTest, FlowCommandsSetTheLabelAndTheFlow) {
  const struct {
    QAction* TForm1::* action;
    const char* label;
    double maxVelSq;
  } cases[] = {{&TForm1::DiagDown1, "Diagonal", 2.0},
               {&TForm1::Explode1, "Explode", 2.0},
               {&TForm1::Swirl1, "Swirl", 2.0},
               {&TForm1::Still1, "Still", 0.0},
               {&TForm1::Implode1, "Implode", 2.0},
               {&TForm1::Wave1, "Wave", 1.99999937},
               {&TForm1::LeftToRight1, "Left To Right", 1.0}};
  for (const auto& c : cases) {
    (form.get()->*c.action)->trigger();
    EXPECT_EQ(form->FlowLabel->text(), c.label);
    EXPECT_NEAR(S().MaxVelSq, c.maxVelSq, 1e-6) << c.label;
    EXPECT_GE(form->FlowLabel->width(), form->FlowLabel->fontMetrics().horizontalAdvance(c.label));
  }
}

// The FlowPattern menu, as the design makes it, holds the flow table's commands in its order, and
// each sets the flow it is listed with and shows its label.
TEST_F(WindowTest, TheFlowMenuFollowsTheFlowTable) {
  const QList<QAction*> commands = form->FlowPattern1->actions();
  ASSERT_EQ(commands.size(), static_cast<qsizetype>(kFlowTable.size()));
  auto expected = MakeStartedState();
  for (std::size_t k = 0; k < kFlowTable.size(); ++k) {
    const FlowEntry& e = kFlowTable[k];
    EXPECT_EQ(commands[static_cast<qsizetype>(k)]->text().toStdString(), e.menu);
    commands[static_cast<qsizetype>(k)]->trigger();
    EXPECT_EQ(form->FlowLabel->text().toStdString(), e.label);
    expected->ApplyFlowPattern(e.pattern);
    EXPECT_TRUE(S().VelX == expected->VelX && S().VelY == expected->VelY) << e.menu;
  }
}

TEST_F(WindowTest, PatternChangeWhilePausedRedrawsArrowsButNotTheTime) {
  form->Timer1Timer();
  form->BtnStartStopClick();
  const QString shown = form->Label1->text();
  form->Still1->trigger();
  Pump(20);
  EXPECT_EQ(form->Label1->text(), shown);
  const QImage view = form->TempPntBox->grab().toImage();
  EXPECT_EQ(view.pixel(26, 25), qRgb(0, 0, 0)) << "the rightward arrows are gone";
  EXPECT_EQ(view.pixel(34, 25), qRgb(0, 0, 0));
}

TEST_F(WindowTest, AboutShowsTheTextCaptionedWithTheApplicationTitle) {
  form->About1->trigger();
  ASSERT_EQ(Messages().messages.size(), 1u);
  EXPECT_EQ(Messages().messages[0].caption, "Advection Diffusion Program");
  const QStringList lines = Messages().messages[0].text.split('\n');
  const QStringList expected = {
      "Advection Diffusion Simulator.",
      "Written by Wexby",
      "",
      "Click on the 'blob' temperature scale and then in the main window to transfer some hot "
      "fluid.",
      "Uses very simple upwinded explicit scheme, so grinds to ahalt due to timestep "
      "restrictions when you add diffusion.",
      "Click nr the boundary to change the boundary conditions.",
      "Right click to take slices."};
  ASSERT_EQ(lines.size(), expected.size());
  for (qsizetype k = 0; k < expected.size(); ++k)
    EXPECT_EQ(lines[k], expected[k]) << "line " << k + 1;
}

TEST_F(WindowTest, TimeLabelIsCutToHundredthsAndGrows) {
  const struct {
    double time;
    const char* shown;
  } cases[] = {{0.079, "0.07"}, {1234.5678, "1234.56"}, {5.0e9, "5000000000"}};
  form->BtnStartStopClick();
  for (const auto& c : cases) {
    S().Time = c.time;
    form->Timer1Timer();
    EXPECT_EQ(form->Label1->text(), c.shown);
    EXPECT_GE(form->Label1->width(), form->Label1->fontMetrics().horizontalAdvance(c.shown));
  }
}

// Each tick shows the time before its step, cut to hundredths, then adds exactly the length the
// step returned. Under Still with no diffusion every step is 4.4444... long and the field never
// changes, so the steps are all alike.
TEST_F(WindowTest, EachTickAddsExactlyTheStepsLengthToTheTime) {
  form->BtnStartStopClick();
  form->Still1->trigger();
  const double dt = std::make_unique<FieldState>(S())->TimeStep(SchemeSimpleUpwind);
  ASSERT_NEAR(dt, 4.44444, 1e-5);

  const char* shown[] = {"0", "4.44", "8.88", "13.33", "17.77"};
  double expected = 0.0;
  for (const char* text : shown) {
    form->Timer1Timer();
    expected += dt;
    EXPECT_EQ(form->Label1->text(), text);
    EXPECT_EQ(S().Time, expected);
  }

  // The same through the running timer, however many ticks it delivers.
  int ticks = 0;
  const auto counter = QObject::connect(form->Timer1, &QTimer::timeout, [&ticks] { ++ticks; });
  form->BtnStartStopClick();
  Pump(50);
  form->BtnStartStopClick();
  QObject::disconnect(counter);
  ASSERT_GT(ticks, 0);
  for (int k = 0; k < ticks; ++k) expected += dt;
  EXPECT_EQ(S().Time, expected) << ticks << " ticks";
}

TEST_F(WindowTest, OverflowPausesTheRunWithOneMessage) {
  form->NSchemeGroup->SetItemIndex(SchemeLaxWendroff);
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) S().Temp[i][j] = ((i + j) % 2 ? 1.0 : -1.0) * 1.5e308;
  const double time = S().Time;
  Pump(40);
  ASSERT_EQ(Messages().messages.size(), 1u);
  EXPECT_TRUE(Messages().messages[0].text.contains("Simple Upwind"));
  EXPECT_EQ(Messages().messages[0].caption, "Advection Diffusion Program");
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Start");
  EXPECT_EQ(S().Time, time);
  EXPECT_TRUE(AllTempFinite(S()));
  Pump(20);
  EXPECT_EQ(Messages().messages.size(), 1u) << "the message must not pile up";

  // Calm the field, switch scheme and resume.
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) S().Temp[i][j] = 0.5;
  QTest::mouseClick(form->NSchemeGroup->Item(0), Qt::LeftButton);
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  EXPECT_EQ(form->BtnStartStop->text(), "Pause");
  Pump(30);
  EXPECT_GT(S().Time, time);
  EXPECT_EQ(Messages().messages.size(), 1u);
}

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("handler failed");
    return QObject::event(e);
  }
};

TEST_F(WindowTest, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn) {
  ThrowingObject thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  const double time = S().Time;
  Pump(30);
  ASSERT_EQ(Messages().messages.size(), 1u);
  EXPECT_EQ(Messages().messages[0].text, "handler failed");
  EXPECT_EQ(Messages().messages[0].caption, "Advection Diffusion Program");
  EXPECT_GT(S().Time, time) << "the run goes on";
}

TEST_F(WindowTest, RepaintsOfTheViewArePacedToTheFrameRate) {
  form->show();
  const int before = form->TempPntBox->PaintCount();
  Pump(500);
  const int paints = form->TempPntBox->PaintCount() - before;
  EXPECT_LE(paints, 40) << "about 30 frames in half a second, not one per tick";
  EXPECT_GE(paints, 2) << "and not stuck";
  form->hide();
}

TEST_F(WindowTest, ExitLeavesTheEventLoop) {
  QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The message box that is open now, if any.
QMessageBox* OpenMessageBox() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// Calls `onBox` with the open message box every 100 ms while one is open: the boxes' own event
// loops run it, and `onBox` closes them, so no box blocks the test.
class BoxWatcher {
 public:
  explicit BoxWatcher(std::function<void(QMessageBox&)> onBox) : onBox_(std::move(onBox)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QMessageBox* box = OpenMessageBox()) onBox_(*box);
    });
    timer_.start(100);
  }

 private:
  std::function<void(QMessageBox&)> onBox_;
  QTimer timer_;
};

// Ticks go on stepping and painting behind a real modal box: its event loop keeps Timer1 going.
TEST_F(WindowTest, TicksGoOnBehindTheRealAboutBox) {
  RealMessageBoxes real;
  S().DepositBlob(40, 75);  // something for the ticks to move
  const QImage before = form->FieldBitmap.copy();
  const double timeBefore = S().Time;
  int boxes = 0;
  double timeWhileOpen = timeBefore;
  bool paintedWhileOpen = false;
  QString caption, text;
  BoxWatcher watcher([&](QMessageBox& box) {
    ++boxes;
    caption = box.windowTitle();
    text = box.text();
    timeWhileOpen = S().Time;
    paintedWhileOpen = form->FieldBitmap != before;
    box.done(QMessageBox::Ok);
  });
  form->About1->trigger();  // returns once the box is closed
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(caption, "Advection Diffusion Program");
  EXPECT_EQ(text, QString::fromUtf8(TForm1::AboutText));
  EXPECT_GT(timeWhileOpen, timeBefore) << "the ticks went on while the box was open";
  EXPECT_TRUE(paintedWhileOpen) << "and painted";
}

// The overflow notice pauses the run. If the run is started again while the notice is still
// open, the next overflow pauses it again without a second box; once the notice is closed, a
// later overflow shows one again.
TEST_F(WindowTest, AnOverflowWhileItsNoticeIsOpenOpensNoSecondBox) {
  RealMessageBoxes real;
  form->NSchemeGroup->SetItemIndex(SchemeLaxWendroff);
  for (int i = 0; i <= 150; ++i)
    for (int j = 0; j <= 150; ++j) S().Temp[i][j] = ((i + j) % 2 ? 1.0 : -1.0) * 1.5e308;
  int seen = 0;  // boxes opened so far, each marked when first seen
  bool restarted = false;
  bool pausedAgain = false;
  BoxWatcher watcher([&](QMessageBox& box) {
    const bool first = !box.property("seenByTest").isValid();
    if (first) {
      box.setProperty("seenByTest", ++seen);
    }
    if (first && seen == 1) {
      form->BtnStartStopClick();  // the run goes on behind the notice, and overflows again
      restarted = form->Timer1->isActive();
      return;
    }
    if (seen == 1) {
      pausedAgain = !form->Timer1->isActive() && form->BtnStartStop->text() == "Start";
    }
    box.done(QMessageBox::Ok);
  });

  form->Timer1Timer();  // overflows: the notice opens, and this returns once it is closed
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(pausedAgain) << "the second overflow paused the run again";
  EXPECT_EQ(seen, 1) << "no second box while the first was open";
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->BtnStartStop->text(), "Start");

  form->BtnStartStopClick();
  form->Timer1Timer();
  EXPECT_EQ(seen, 2) << "a new overflow after the notice was closed is shown again";
}

// Tab walks the controls that take the keyboard in the design's tab order: RadioGroupBlobSz 0,
// BlobEg 1, GroupBox1 2, ScrollBarDiff 3, NSchemeGroup 4, BtnStartStop 5, Panel1 6. The swatch,
// the group box and the panel take no focus, so the cycle is the other four.
TEST_F(WindowTest, TabWalksTheControlsInTheDesignsTabOrder) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const QStringList design = {"RadioGroupBlobSz", "BlobEg",       "GroupBox1", "ScrollBarDiff",
                              "NSchemeGroup",     "BtnStartStop", "Panel1"};
  // The design component a focused widget belongs to: itself or the group around it.
  auto component = [&design](QWidget* w) {
    for (; w != nullptr; w = w->parentWidget())
      if (design.contains(w->objectName())) return w->objectName();
    return QString("(none)");
  };
  form->BtnStartStop->setFocus(Qt::OtherFocusReason);
  QStringList walked;
  for (int k = 0; k < 16; ++k) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "after " << k << " tabs";
    const QString name = component(focused);
    if (walked.isEmpty() || walked.back() != name) walked.push_back(name);
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  const QStringList cycle = {"RadioGroupBlobSz", "ScrollBarDiff", "NSchemeGroup", "BtnStartStop"};
  ASSERT_GE(walked.size(), 2 * cycle.size()) << walked.join(", ").toStdString();
  for (qsizetype k = 0; k < walked.size(); ++k)
    ASSERT_EQ(walked[k].toStdString(), cycle[(k + 3) % cycle.size()].toStdString())
        << walked.join(", ").toStdString();
}

// Once Tab has reached it, the diffusion bar moves with the arrow keys the way they point, with
// the page keys (one position each, Page Down toward 0.01), Home and End.
TEST_F(WindowTest, TheKeyboardMovesTheDiffusionBar) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->BtnStartStop->setFocus(Qt::OtherFocusReason);
  for (int k = 0; k < 8 && QApplication::focusWidget() != form->ScrollBarDiff; ++k)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), form->ScrollBarDiff);
  const struct {
    Qt::Key key;
    int position;
    const char* shown;
  } cases[] = {
      {Qt::Key_Right, 1, "0.0001"}, {Qt::Key_Right, 2, "0.0002"},  {Qt::Key_PageDown, 3, "0.0003"},
      {Qt::Key_Left, 2, "0.0002"},  {Qt::Key_PageUp, 1, "0.0001"}, {Qt::Key_Down, 2, "0.0002"},
      {Qt::Key_Up, 1, "0.0001"},    {Qt::Key_End, 100, "0.01"},    {Qt::Key_Home, 0, "0"}};
  for (const auto& c : cases) {
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(form->ScrollBarDiff->value(), c.position) << c.shown;
    EXPECT_DOUBLE_EQ(S().Diff, c.position * 0.0001);
    EXPECT_EQ(form->DiffLabel->text().toStdString(), c.shown);
  }
}

TEST_F(WindowTest, ClosingTheMainWindowEndsTheRun) {
  form->show();
  QTimer::singleShot(0, form.get(), [this] { form->close(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
