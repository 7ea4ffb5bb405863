// A scenario played on the main window right after it starts: each action goes through the
// control or handler the user's own click would reach, so the window ends up exactly as those
// clicks would leave it.
#include <QAbstractButton>
#include <QAction>
#include <type_traits>
#include <variant>

#include "scenario/field_csv.h"
#include "ui/Unit1.h"

namespace {

QAction* FlowCommand(TForm1& form, FlowPattern flow) {
  switch (flow) {
    case FlowPattern::LeftToRight:
      return form.LeftToRight1;
    case FlowPattern::DiagDown:
      return form.DiagDown1;
    case FlowPattern::Explode:
      return form.Explode1;
    case FlowPattern::Swirl:
      return form.Swirl1;
    case FlowPattern::Still:
      return form.Still1;
    case FlowPattern::Implode:
      return form.Implode1;
    case FlowPattern::Wave:
      return form.Wave1;
  }
  return nullptr;
}

}  // namespace

void TForm1::PlayScenario(const Scenario& scenario, const ScenarioFields& fields) {
  std::size_t nextField = 0;
  for (const ScenarioAction& action : scenario.actions) {
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, ChooseFlow>) {
            if (QAction* command = FlowCommand(*this, a.flow)) command->trigger();
          } else if constexpr (std::is_same_v<A, ChooseScheme>) {
            if (QAbstractButton* item = NSchemeGroup->Item(a.item)) item->click();
          } else if constexpr (std::is_same_v<A, SetDiffusionPosition>) {
            ScrollBarDiff->setValue(a.position);
          } else if constexpr (std::is_same_v<A, ChooseBlobSize>) {
            if (QAbstractButton* item = RadioGroupBlobSz->Item(a.item)) item->click();
          } else if constexpr (std::is_same_v<A, SetBlobTemperature>) {
            // As a click on the scale does: the temperature, then the swatch.
            State->BlobTemp = a.temperature;
            RadioGroupBlobSzClick();
          } else if constexpr (std::is_same_v<A, Deposit>) {
            TempPntBoxMouseDown(Qt::LeftButton, a.x, a.y);
          } else if constexpr (std::is_same_v<A, Slice>) {
            TempPntBoxMouseDown(Qt::RightButton, a.x0, a.y0);
            TempPntBoxMouseUp(Qt::RightButton, a.x1, a.y1);
          } else if constexpr (std::is_same_v<A, LoadField>) {
            SetTemp(*State, fields.fields.at(nextField++));
            FormPaint();
          } else if constexpr (std::is_same_v<A, PressPause>) {
            BtnStartStopClick();
          }
        },
        action);
  }
  // A slice's line and chart appear at the paint after its release, which the window's next
  // tick would bring; the played scenario is shown at once, even when it leaves the run paused.
  // Painting again without a step gives the same picture.
  if (!scenario.actions.empty()) FormPaint();
}
