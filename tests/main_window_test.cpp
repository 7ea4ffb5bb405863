#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cfloat>
#include <cmath>

#include "display/pictures.h"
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

TEST_F(WindowTest, TheViewKeepsItsPictureWhenRepaintedWhilePaused) {
  form->BtnStartStopClick();
  S().DepositBlob(75, 75);
  form->FormPaint();
  // Any later repaint by the window system shows the same picture, not the panel behind.
  EXPECT_EQ(PixelOf(form->TempPntBox, 74, 74), qRgb(255, 0, 0));
  EXPECT_EQ(PixelOf(form->TempPntBox, 74, 74), qRgb(255, 0, 0));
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
  const struct { int item, blobSz, side; } cases[] = {{0, 2, 4}, {2, 20, 40}, {1, 5, 10}};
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
    QAction* TForm1::*action;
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
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "Advection Diffusion Simulator.");
  EXPECT_EQ(lines[1], "Written by Wexby");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[4],
            "Uses very simple upwinded explicit scheme, so grinds to ahalt due to timestep "
            "restrictions when you add diffusion.");
  EXPECT_EQ(lines[6], "Right click to take slices.");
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

TEST_F(WindowTest, ClosingTheMainWindowEndsTheRun) {
  form->show();
  QTimer::singleShot(0, form.get(), [this] { form->close(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
