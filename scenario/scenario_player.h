// A scenario played on the model alone, as the main window plays it through its handlers: the
// start-up state, then each action in order, then steps of the same length and time as the
// window's ticks.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "scenario/scenario_actions.h"
#include "scenario/wording.h"
#include "sim/field_state.h"
#include "sim/startup.h"
#include "slices/slice_record.h"

// A run without a window: the state the main window would hold, the scheme item it would have
// selected and the slices it holds open, in the order of their slots (SliceNo); with no slice
// closed, slot k is at index k. Its grids are sized to the start-up grid, which a run never
// changes, rather than to the window's capacity: a tenth of the memory, and the same bits.
struct ScenarioRun {
  std::unique_ptr<FieldState> state = std::make_unique<FieldState>(StartupGridSide);
  int scheme = SchemeSimpleUpwind;
  std::vector<SliceRecord> slices;
  bool paused = false;
};

// The values of every --field file of a scenario, in the order they appear, read and checked
// before anything starts. On a fault, the message names the option and its file, then the
// file's line and value as that file's:
//   --field "start.csv": in that file, line 3, value 7: "x" is not a number
// From a command line read whole, a --field that a session file gave has the session file's
// place in front:
//   sub/m.session: line 2: --field "sub/f.csv": in that file, line 150: ...
struct ScenarioFields {
  std::vector<std::vector<double>> fields;
};
std::optional<std::string> LoadScenarioFields(const Scenario& scenario, ScenarioFields& out);
// With `places`, the place each LoadField was given (ParsedArgs::fieldPlaces), in order. A
// LoadField given in no place (""), by the caller itself, is named by `wording`; one given in a
// session file's line, in the command line's words.
std::optional<std::string> LoadScenarioFields(const Scenario& scenario,
                                              const std::vector<std::string>& places,
                                              ScenarioFields& out,
                                              const Wording& wording = CommandLineWording());

// A scenario played step by step, as both players play it: the one below on the model alone,
// and the main window's through its handlers. Each player has a Play for each kind of action:
// Play(action), and for a LoadField Play(action, values) with the values of its file, taken in
// order from the fields as LoadScenarioFields read them. A new kind of action needs a reader in
// the option table (kOptions, cli/option_table.cpp), its options in ScenarioActionArgs
// (scenario/action_text.cpp), which a run record and a recording write, and a Play in each player;
// the compiler names the kind that any of the last three is missing. The cursor holds its own copy
// of both.
class ScenarioCursor {
 public:
  ScenarioCursor(Scenario scenario, ScenarioFields fields)
      : scenario_(std::move(scenario)), fields_(std::move(fields)) {}

  // Plays on `player`, in order, every action not yet played that is due once `step` steps
  // have been taken: up to the first AtStep of a later step.
  // Returns how many actions it played.
  template <typename Player>
  int PlayDue(int step, Player& player) {
    const std::vector<ScenarioAction>& actions = scenario_.actions;
    int played = 0;
    for (; next_ < actions.size(); ++next_) {
      const ScenarioAction& action = actions[next_];
      if (const auto* at = std::get_if<AtStep>(&action)) {
        if (at->step > step) return played;
        continue;
      }
      ++played;
      std::visit(
          [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, LoadField>)
              player.Play(a, fields_.fields.at(nextField_++));
            else if constexpr (!std::is_same_v<A, AtStep>)
              player.Play(a);
          },
          action);
    }
    return played;
  }

  // Whether actions are left, due at a later step than any played so far.
  bool Pending() const { return next_ < scenario_.actions.size(); }
  const Scenario& scenario() const { return scenario_; }
  const ScenarioFields& fields() const { return fields_; }

  // The actions not yet played, with the values of their field files: a cursor that plays on
  // as this one would.
  ScenarioCursor Rest() const {
    Scenario rest{
        {scenario_.actions.begin() + static_cast<std::ptrdiff_t>(next_), scenario_.actions.end()}};
    ScenarioFields restFields{
        {fields_.fields.begin() + static_cast<std::ptrdiff_t>(nextField_), fields_.fields.end()}};
    return ScenarioCursor(std::move(rest), std::move(restFields));
  }

 private:
  Scenario scenario_;
  ScenarioFields fields_;
  std::size_t next_ = 0;
  std::size_t nextField_ = 0;
};

// What each action does to a run with no window: the same calls the window's handlers make on
// its state. Pause and Start change only `paused`: a batch run does not stand still.
class ModelPlayer {
 public:
  explicit ModelPlayer(ScenarioRun& run) : run_(run), s_(*run.state) {}

  void Play(const ChooseFlow& a);
  void Play(const ChooseScheme& a);
  void Play(const SetDiffusionPosition& a);
  void Play(const ChooseBlobSize& a);
  void Play(const SetBlobTemperature& a);
  void Play(const Deposit& a);
  void Play(const Slice& a);
  void Play(const LoadField& a, const std::vector<double>& values);
  void Play(const PressPause& a);
  void Play(const CloseSlice& a);
  void Play(const PauseRun& a);
  void Play(const ResumeRun& a);

 private:
  ScenarioRun& run_;
  FieldState& s_;
};

// Brings `run` to the window's start-up state and plays on it, in order, every action due at
// step 0; `fields` holds the scenario's field files as LoadScenarioFields read them. Returns the
// cursor that plays the rest as the run steps.
ScenarioCursor PlayScenario(const Scenario& scenario, const ScenarioFields& fields,
                            ScenarioRun& run);

// One step, as a tick of the window takes it: the step under the run's scheme, then the time
// grows by its length. Throws StepOverflowError, leaving the state as it was.
void StepRun(ScenarioRun& run);
