// The main window: its construction and FormCreate, the timer's tick, the painting, and the
// handlers of its controls and menu commands.
#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <exception>

#include "display/pictures.h"
#include "scenario/overflow_advice.h"
#include "sim/startup.h"
#include "ui/Unit3.h"
#include "ui/application.h"
#include "ui/text_format.h"
#include "ui/window_placement.h"

const char* const TForm1::AboutText =
    "Advection Diffusion Simulator.\n"
    "Written by Wexby\n"
    "\n"
    "Click on the 'blob' temperature scale and then in the main window to transfer some hot "
    "fluid.\n"
    "Uses very simple upwinded explicit scheme, so grinds to ahalt due to timestep "
    "restrictions when you add diffusion.\n"
    "Click nr the boundary to change the boundary conditions.\n"
    "Right click to take slices.";

const char* const TForm1::TooManySlicesText = "Too many slices - delete a few";

namespace {

// Labels size themselves to their text, so no value is ever clipped.
void SetCaption(QLabel* label, const QString& text) {
  if (label->text() == text) return;  // the time often shows the same hundredths for a few ticks
  label->setText(text);
  label->adjustSize();
}

void SetPanelColour(QWidget* panel, QColor colour) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), State(std::make_unique<FieldState>()) {
  setupUi(this);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1);
  Timer1->setTimerType(Qt::PreciseTimer);

  // Labels size themselves to their text. A caption that stands just left of a value keeps its
  // right edge, so that in a font wider than the design's it grows away from the value instead
  // of running into it.
  for (QLabel* caption : {Label2, Label5, Label6}) {
    const int right = caption->geometry().right();
    caption->adjustSize();
    caption->move(std::max(0, right + 1 - caption->width()), caption->y());
  }
  for (QLabel* value : {Label1, DiffLabel, FlowLabel}) value->adjustSize();
  // A design places a top-level window as well as sizing it.
  PlaceWindow(*this, QPoint(198, 277));

  RadioGroupBlobSz->BindItems();
  NSchemeGroup->BindItems();
  ConnectHandlers();
  // The slice table starts empty: every slot free, no slice being drawn.
  Slices = SliceTable<TSliceForm>();
}

TForm1::~TForm1() = default;

void TForm1::ConnectHandlers() {
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(BtnStartStop, &QPushButton::clicked, this, &TForm1::BtnStartStopClick);
  connect(ScrollBarDiff, &QScrollBar::valueChanged, this, &TForm1::ScrollBarDiffChange);
  connect(RadioGroupBlobSz, &RadioGroup::Click, this, &TForm1::RadioGroupBlobSzClick);
  connect(RadioGroupBlobSz, &RadioGroup::Click, this, &TForm1::RadioGroupBlobSzChosen);
  connect(NSchemeGroup, &RadioGroup::Click, this, &TForm1::NSchemeGroupClick);
  connect(BlobTempSc, &PaintBox::MouseDown, this, &TForm1::BlobTempScMouseDown);
  connect(BlobTempSc, &PaintBox::Paint, this, &TForm1::BlobTempScPaint);
  connect(LeftToRight1, &QAction::triggered, this, &TForm1::LeftToRight1Click);
  connect(DiagDown1, &QAction::triggered, this, &TForm1::DiagDown1Click);
  connect(Explode1, &QAction::triggered, this, &TForm1::Explode1Click);
  connect(Swirl1, &QAction::triggered, this, &TForm1::Swirl1Click);
  connect(Still1, &QAction::triggered, this, &TForm1::Still1Click);
  connect(Implode1, &QAction::triggered, this, &TForm1::Implode1Click);
  connect(Wave1, &QAction::triggered, this, &TForm1::Wave1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
  connect(TempPntBox, &PaintBox::MouseDown, this, &TForm1::TempPntBoxMouseDown);
  connect(TempPntBox, &PaintBox::MouseMove, this, &TForm1::TempPntBoxMouseMove);
  connect(TempPntBox, &PaintBox::MouseUp, this, &TForm1::TempPntBoxMouseUp);
}

void TForm1::FormCreate() {
  // The model's start-up, as a batch run starts: the grid, the blob settings the design selects,
  // no diffusion, time 0, the reset grids and the left-to-right flow. The widgets then show it.
  FieldState& s = *State;
  ApplyStartupValues(s);

  ScaleBitmap = CreatePicture(BlobTempSc->width(), BlobTempSc->height());
  BlobTempSc->ShowPicture(&ScaleBitmap);
  RadioGroupBlobSzClick();

  TempPntBox->resize(TempPntBox->width(), s.NX + 1);
  TempPntBox->resize(s.NX + 1, TempPntBox->height());
  Panel1->resize(Panel1->width(), TempPntBox->height() + 2);
  Panel1->resize(TempPntBox->width() + 2, Panel1->height());

  FieldBitmap = CreatePicture(s.NX + 1, s.NX + 1);
  TempPntBox->ShowPicture(&FieldBitmap);

  ScrollBarDiffChange();
  LeftToRight1Click();
  Timer1->start();
}

void TForm1::Timer1Timer() {
  FieldState& s = *State;
  SetCaption(Label1, RealToText(std::trunc(s.Time * 100.0) * 0.01));
  const int scheme = NSchemeGroup->ItemIndex();
  double dt = 0.0;
  try {
    dt = s.TimeStep(scheme);
  } catch (const StepOverflowError&) {
    ReportOverflow(scheme);
    return;
  }
  s.Time += dt;
  ++StepsTaken;
  FormPaint();
  if (scenario_ && scenario_->Pending()) PlayDueActions();
}

void TForm1::ReportOverflow(int scheme) {
  Timer1->stop();
  BtnStartStop->setText("Start");
  if (overflowNoticeOpen_) return;
  overflowNoticeOpen_ = true;
  ShowMessage(QString::fromStdString(OverflowAdvice(scheme)));
  overflowNoticeOpen_ = false;
}

void TForm1::FormPaint() {
  const FieldState& s = *State;
  ComposeFieldPicture(FieldBitmap, s, Slices, [&s](TSliceForm& window) { window.Refill(s); });
  TempPntBox->ShowPicture(&FieldBitmap);
  TempPntBox->RequestRepaint();
}

void TForm1::BtnStartStopClick() {
  // What the click did, whatever the button read: a recording replays to the same state.
  if (Timer1->isActive())
    Record(PauseRun{});
  else
    Record(ResumeRun{});
  if (Timer1->isActive()) {
    Timer1->stop();
    BtnStartStop->setText("Start");
  } else {
    Timer1->start();
    BtnStartStop->setText("Pause");
  }
}

void TForm1::ScrollBarDiffChange() {
  State->Diff = DiffusionAtBarPosition(ScrollBarDiff->value(), ScrollBarDiff->maximum());
  SetCaption(DiffLabel, RealToText(State->Diff));
  Record(SetDiffusionPosition{ScrollBarDiff->value()});
}

void TForm1::NSchemeGroupClick() {
  // The scheme is read at every step; only a recording needs to hear of the choice.
  Record(ChooseScheme{NSchemeGroup->ItemIndex()});
}

void TForm1::RadioGroupBlobSzChosen() {
  Record(ChooseBlobSize{RadioGroupBlobSz->ItemIndex()});
}

void TForm1::RadioGroupBlobSzClick() {
  FieldState& s = *State;
  s.BlobSz = BlobSzForItem(RadioGroupBlobSz->ItemIndex(), s.BlobSz);
  const int side = static_cast<int>(s.BlobSz * 2.0);
  BlobEg->resize(side, side);
  SetPanelColour(BlobEg, ToQColor(static_cast<TColor>(static_cast<int>(255 * s.BlobTemp))));
}

void TForm1::BlobTempScMouseDown(Qt::MouseButton, int, int y) {
  State->BlobTemp = static_cast<double>(y) / BlobTempSc->height();
  RadioGroupBlobSzClick();
  Record(SetBlobTemperature{State->BlobTemp});
}

void TForm1::BlobTempScPaint() {
  PaintScale(ScaleBitmap);
  BlobTempSc->ShowPicture(&ScaleBitmap);
}

void TForm1::ApplyPattern(FlowPattern pattern) {
  SetCaption(FlowLabel, QString::fromStdString(State->ApplyFlowPattern(pattern)));
  FormPaint();
  Record(ChooseFlow{pattern});
}

void TForm1::LeftToRight1Click() {
  ApplyPattern(FlowPattern::LeftToRight);
}
void TForm1::DiagDown1Click() {
  ApplyPattern(FlowPattern::DiagDown);
}
void TForm1::Explode1Click() {
  ApplyPattern(FlowPattern::Explode);
}
void TForm1::Swirl1Click() {
  ApplyPattern(FlowPattern::Swirl);
}
void TForm1::Still1Click() {
  ApplyPattern(FlowPattern::Still);
}
void TForm1::Implode1Click() {
  ApplyPattern(FlowPattern::Implode);
}
void TForm1::Wave1Click() {
  ApplyPattern(FlowPattern::Wave);
}

void TForm1::Exit1Click() {
  EndRecording();
  // Leaves the event loop directly: no window gets a close event on the way out.
  QCoreApplication::exit(0);
}

void TForm1::About1Click() {
  ShowMessage(QString::fromUtf8(AboutText));
}

void TForm1::closeEvent(QCloseEvent* event) {
  EndRecording();
  event->accept();
  QCoreApplication::exit(0);
}

std::unique_ptr<TForm1> CreateForm1() {
  auto form = std::make_unique<TForm1>();
  try {
    form->FormCreate();
  } catch (const std::exception& e) {
    ShowMessage(QString::fromLocal8Bit(e.what()));
  }
  return form;
}

std::unique_ptr<TForm1> StartForm1(const Scenario& scenario, const ScenarioFields& fields,
                                   std::unique_ptr<SessionRecorder> recorder,
                                   ChartWindows chartWindows) {
  std::unique_ptr<TForm1> form = CreateForm1();
  if (recorder) form->RecordTo(std::move(recorder));
  form->ChartWindowsPlace = chartWindows;
  // Shown first: the chart windows the scenario opens are then shown over it, as a slice drawn
  // by hand is.
  form->show();
  form->PlayScenario(scenario, fields);
  return form;
}

void TForm1::RecordTo(std::unique_ptr<SessionRecorder> recorder) {
  recorder_ = std::move(recorder);
}

void TForm1::Record(const ScenarioAction& action) {
  if (!recorder_) return;
  if (const std::optional<std::string> failed = recorder_->Write(StepsTaken, action)) {
    const QString path = QString::fromStdString(recorder_->Path());
    recorder_.reset();
    ShowMessage(QStringLiteral("The session is no longer recorded: \"%1\" could not be written "
                               "(%2). The run goes on.")
                    .arg(path, QString::fromStdString(*failed)));
  }
}

void TForm1::EndRecording(FailureTold told) {
  if (!recorder_) return;
  const std::optional<std::string> failed = recorder_->End(StepsTaken);
  const QString path = QString::fromStdString(recorder_->Path());
  recorder_.reset();
  if (!failed) return;
  const QString text =
      QStringLiteral("The session's last line could not be written to \"%1\" (%2).")
          .arg(path, QString::fromStdString(*failed));
  // Qt's message handler gives the line the program's name.
  if (told == FailureTold::OnStandardError)
    qWarning().noquote() << text;
  else
    ShowMessage(text);
}
