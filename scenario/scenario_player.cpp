#include "scenario/scenario_player.h"

#include <type_traits>
#include <variant>

#include "scenario/field_csv.h"
#include "sim/startup.h"

std::optional<std::string> LoadScenarioFields(const Scenario& scenario, ScenarioFields& out) {
  out.fields.clear();
  for (const ScenarioAction& action : scenario.actions) {
    const auto* load = std::get_if<LoadField>(&action);
    if (load == nullptr) continue;
    std::vector<double> values;
    if (auto fault = ReadFieldCsvFile(load->path, StartupCells + 1, StartupCells + 1, values))
      return "--field " + QuotedValue(load->path) + ": " + FieldCsvFault(*fault);
    out.fields.push_back(std::move(values));
  }
  return std::nullopt;
}

void PlayScenario(const Scenario& scenario, const ScenarioFields& fields, ScenarioRun& run) {
  FieldState& s = *run.state;
  ApplyStartupValues(s);
  run.scheme = SchemeSimpleUpwind;
  run.slices.clear();
  run.paused = false;
  std::size_t nextField = 0;
  for (const ScenarioAction& action : scenario.actions) {
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, ChooseFlow>) {
            s.ApplyFlowPattern(a.flow);
          } else if constexpr (std::is_same_v<A, ChooseScheme>) {
            run.scheme = a.item;
          } else if constexpr (std::is_same_v<A, SetDiffusionPosition>) {
            s.Diff = DiffusionAtBarPosition(a.position, DiffusionBarMaximum);
          } else if constexpr (std::is_same_v<A, ChooseBlobSize>) {
            s.BlobSz = BlobSzForItem(a.item, s.BlobSz);
          } else if constexpr (std::is_same_v<A, SetBlobTemperature>) {
            s.BlobTemp = a.temperature;
          } else if constexpr (std::is_same_v<A, Deposit>) {
            s.DepositBlob(a.x, a.y);
          } else if constexpr (std::is_same_v<A, Slice>) {
            SliceRecord r;
            r.X0 = a.x0;
            r.Y0 = a.y0;
            r.X1 = a.x1;
            r.Y1 = a.y1;
            r.SliceNo = static_cast<int>(run.slices.size());
            run.slices.push_back(r);
          } else if constexpr (std::is_same_v<A, LoadField>) {
            SetTemp(s, fields.fields.at(nextField++));
          } else if constexpr (std::is_same_v<A, PressPause>) {
            run.paused = !run.paused;
          }
        },
        action);
  }
}

void StepRun(ScenarioRun& run) {
  FieldState& s = *run.state;
  const double dt = s.TimeStep(run.scheme);
  s.Time += dt;
}
