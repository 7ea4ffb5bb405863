#include "scenario/scenario_player.h"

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

namespace {

// Each action's effect on the model: the same calls the window's handlers make on its state.
struct ModelPlayer {
  ScenarioRun& run;
  FieldState& s = *run.state;

  void Play(const ChooseFlow& a) { s.ApplyFlowPattern(a.flow); }
  void Play(const ChooseScheme& a) { run.scheme = a.item; }
  void Play(const SetDiffusionPosition& a) {
    s.Diff = DiffusionAtBarPosition(a.position, DiffusionBarMaximum);
  }
  void Play(const ChooseBlobSize& a) { s.BlobSz = BlobSzForItem(a.item, s.BlobSz); }
  void Play(const SetBlobTemperature& a) { s.BlobTemp = a.temperature; }
  void Play(const Deposit& a) { s.DepositBlob(a.x, a.y); }
  void Play(const Slice& a) {
    SliceRecord r;
    r.X0 = a.x0;
    r.Y0 = a.y0;
    r.X1 = a.x1;
    r.Y1 = a.y1;
    r.SliceNo = static_cast<int>(run.slices.size());
    run.slices.push_back(r);
  }
  void Play(const LoadField&, const std::vector<double>& values) { SetTemp(s, values); }
  void Play(const PressPause&) { run.paused = !run.paused; }
};

}  // namespace

void PlayScenario(const Scenario& scenario, const ScenarioFields& fields, ScenarioRun& run) {
  ApplyStartupValues(*run.state);
  run.scheme = SchemeSimpleUpwind;
  run.slices.clear();
  run.paused = false;
  ModelPlayer player{run};
  PlayActions(scenario, fields, player);
}

void StepRun(ScenarioRun& run) {
  FieldState& s = *run.state;
  const double dt = s.TimeStep(run.scheme);
  s.Time += dt;
}
