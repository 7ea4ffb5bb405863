// The field files a scenario loads, read before it is played, and each action played on the
// model alone as the window's handlers play it.
#include "scenario/scenario_player.h"

#include <algorithm>

#include "scenario/field_csv.h"
#include "sim/startup.h"
#include "slices/slot_set.h"

namespace {

std::optional<std::string> LoadFields(const Scenario& scenario,
                                      const std::vector<std::string>& places, ScenarioFields& out,
                                      const Wording& wording) {
  out.fields.clear();
  std::size_t index = 0;
  for (const ScenarioAction& action : scenario.actions) {
    const auto* load = std::get_if<LoadField>(&action);
    if (load == nullptr) continue;
    // When `places` is shorter than the count of LoadFields, as with the empty list the first
    // overload passes, each LoadField past its end has no place and is named by `wording`.
    const std::string place = index < places.size() ? places[index] : std::string();
    ++index;
    std::vector<double> values;
    // Each file must give StartupCells + 1 values on both counts, the start-up grid that SetTemp
    // later fills.
    if (auto fault = ReadFieldCsvFile(load->path, StartupCells + 1, StartupCells + 1, values)) {
      // A line of the field file is named as that file's, never to be read as a line of the
      // session file in front.
      const Wording& named = place.empty() ? wording : CommandLineWording();
      // The words "in that file, " are added only when the fault carries a line, so a fault with
      // no line is not read as being at a line of the session file.
      return place + named.Named("--field", load->path) + ": " +
             (fault->line > 0 ? "in that file, " : "") + FieldCsvFault(*fault);
    }
    out.fields.push_back(std::move(values));
  }
  return std::nullopt;
}

}  // namespace

// With no places, every LoadField is named in the command line's words.
std::optional<std::string> LoadScenarioFields(const Scenario& scenario, ScenarioFields& out) {
  return LoadFields(scenario, {}, out, CommandLineWording());
}

std::optional<std::string> LoadScenarioFields(const Scenario& scenario,
                                              const std::vector<std::string>& places,
                                              ScenarioFields& out, const Wording& wording) {
  return LoadFields(scenario, places, out, wording);
}

void ModelPlayer::Play(const ChooseFlow& a) {
  s_.ApplyFlowPattern(a.flow);
}
void ModelPlayer::Play(const ChooseScheme& a) {
  run_.scheme = a.item;
}
void ModelPlayer::Play(const SetDiffusionPosition& a) {
  s_.Diff = DiffusionAtBarPosition(a.position, DiffusionBarMaximum);
}
void ModelPlayer::Play(const ChooseBlobSize& a) {
  s_.BlobSz = BlobSzForItem(a.item, s_.BlobSz);
}
void ModelPlayer::Play(const SetBlobTemperature& a) {
  s_.BlobTemp = a.temperature;
}
void ModelPlayer::Play(const Deposit& a) {
  s_.DepositBlob(a.x, a.y);
}
void ModelPlayer::Play(const Slice& a) {
  // The lowest free slot, as the window's table gives it; the slices stay in slot order.
  SlotSet taken;
  for (const SliceRecord& open : run_.slices) taken.Mark(open.SliceNo);
  const int slot = taken.LowestFree();
  // The first slice with a higher slot is where the new one goes. With slots 0 and 2 open,
  // LowestFree gives 1 and the new slice lands before slot 2, keeping 0, 1, 2 in order.
  const auto at = std::find_if(run_.slices.begin(), run_.slices.end(),
                               [slot](const SliceRecord& open) { return open.SliceNo > slot; });
  SliceRecord r;
  r.X0 = a.x0;
  r.Y0 = a.y0;
  r.X1 = a.x1;
  r.Y1 = a.y1;
  r.SliceNo = slot;
  run_.slices.insert(at, r);
}
void ModelPlayer::Play(const LoadField&, const std::vector<double>& values) {
  SetTemp(s_, values);
}
void ModelPlayer::Play(const PressPause&) {
  // Only PressPause toggles; PauseRun and ResumeRun set `paused` whatever it was.
  run_.paused = !run_.paused;
}
void ModelPlayer::Play(const CloseSlice& a) {
  // A slot that is not open removes nothing.
  std::erase_if(run_.slices, [&](const SliceRecord& r) { return r.SliceNo == a.slot; });
}
void ModelPlayer::Play(const PauseRun&) {
  run_.paused = true;
}
void ModelPlayer::Play(const ResumeRun&) {
  run_.paused = false;
}

ScenarioCursor PlayScenario(const Scenario& scenario, const ScenarioFields& fields,
                            ScenarioRun& run) {
  // Scheme, slices and pause are reset along with the state, so a run that was played before
  // starts over as a new one would.
  ApplyStartupValues(*run.state);
  run.scheme = SchemeSimpleUpwind;
  run.slices.clear();
  run.paused = false;
  ScenarioCursor cursor(scenario, fields);
  ModelPlayer player(run);
  // Plays every action ahead of the first AtStep whose step is above 0.
  cursor.PlayDue(0, player);
  return cursor;
}

void StepRun(ScenarioRun& run) {
  FieldState& s = *run.state;
  // The length is taken from the state under the run's scheme before Time moves, and Time then
  // grows by exactly that length.
  const double dt = s.TimeStep(run.scheme);
  s.Time += dt;
}
