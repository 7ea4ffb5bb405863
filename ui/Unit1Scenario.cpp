// A scenario played on the main window right after it starts: each action goes through the
// control or handler the user's own click would reach, so the window ends up exactly as those
// clicks would leave it.
#include <QAbstractButton>
#include <QAction>

#include "scenario/field_csv.h"
#include "sim/flow_table.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"

namespace {

// The FlowPattern menu's command for `flow`: the one with the flow table's text.
QAction* FlowCommand(TForm1& form, FlowPattern flow) {
  const QString text = QString::fromUtf8(FlowEntryOf(flow).menu);
  for (QAction* command : form.FlowPattern1->actions())
    if (command->text() == text) return command;
  return nullptr;
}

// Each action through the control or handler the user's own click would reach.
struct WindowPlayer {
  TForm1& form;

  void Play(const ChooseFlow& a) {
    if (QAction* command = FlowCommand(form, a.flow)) command->trigger();
  }
  void Play(const ChooseScheme& a) {
    if (QAbstractButton* item = form.NSchemeGroup->Item(a.item)) item->click();
  }
  void Play(const SetDiffusionPosition& a) { form.ScrollBarDiff->setValue(a.position); }
  void Play(const ChooseBlobSize& a) {
    if (QAbstractButton* item = form.RadioGroupBlobSz->Item(a.item)) item->click();
  }
  void Play(const SetBlobTemperature& a) {
    // As a click on the scale does: the temperature, then the swatch.
    form.State->BlobTemp = a.temperature;
    form.RadioGroupBlobSzClick();
    form.Record(a);
  }
  void Play(const Deposit& a) { form.TempPntBoxMouseDown(Qt::LeftButton, a.x, a.y); }
  void Play(const Slice& a) {
    form.TempPntBoxMouseDown(Qt::RightButton, a.x0, a.y0);
    form.TempPntBoxMouseUp(Qt::RightButton, a.x1, a.y1);
  }
  void Play(const LoadField& a, const std::vector<double>& values) {
    SetTemp(*form.State, values);
    form.FormPaint();
    form.Record(a);
  }
  void Play(const PressPause&) { form.BtnStartStopClick(); }
  void Play(const CloseSlice& a) {
    if (TSliceForm* window = form.Slices.At(a.slot)) window->close();
  }
  // What the button did, whatever it reads: after an overflow it reads Start with the run
  // stopped, and a slice's release starts the run while it may still read Start.
  void Play(const PauseRun&) {
    if (form.Timer1->isActive()) form.BtnStartStopClick();
  }
  void Play(const ResumeRun&) {
    if (!form.Timer1->isActive()) form.BtnStartStopClick();
  }
};

}  // namespace

void TForm1::PlayScenario(const Scenario& scenario, const ScenarioFields& fields) {
  scenario_ = std::make_unique<ScenarioCursor>(scenario, fields);
  WindowPlayer player{*this};
  // A slice's line and chart appear at the paint after its release, which the window's next
  // tick would bring; the played scenario is shown at once, even when it leaves the run paused.
  // Painting again without a step gives the same picture.
  if (scenario_->PlayDue(StepsTaken, player) > 0) FormPaint();
  if (!scenario_->Pending()) scenario_.reset();
}

void TForm1::PlayDueActions() {
  WindowPlayer player{*this};
  if (scenario_->PlayDue(StepsTaken, player) > 0) FormPaint();
  if (!scenario_->Pending()) scenario_.reset();
}
