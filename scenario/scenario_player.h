// A scenario played on the model alone, as the main window plays it through its handlers: the
// start-up state, then each action in order, then steps of the same length and time as the
// window's ticks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "scenario/scenario_args.h"
#include "sim/field_state.h"
#include "slices/slice_record.h"

// A run without a window: the state the main window would hold, the scheme item it would have
// selected and the slices it would have opened, slot k at index k.
struct ScenarioRun {
  std::unique_ptr<FieldState> state = std::make_unique<FieldState>();
  int scheme = SchemeSimpleUpwind;
  std::vector<SliceRecord> slices;
  bool paused = false;
};

// The values of every --field file of a scenario, in the order they appear, read and checked
// before anything starts. On a fault, the message names the option and its file, then the line
// and the value: --field "start.csv": line 3, value 7: "x" is not a number
struct ScenarioFields {
  std::vector<std::vector<double>> fields;
};
std::optional<std::string> LoadScenarioFields(const Scenario& scenario, ScenarioFields& out);

// Plays the actions of `scenario` in order on `player`, which has a Play for each kind of action:
// Play(action), and for a LoadField Play(action, values) with the values of its file, taken in
// order from `fields` as LoadScenarioFields read them. Both players go through here: the one
// below on the model alone, and the main window's through its handlers. A new kind of action
// needs a Play in each, and the compiler names the one that is missing.
template <typename Player>
void PlayActions(const Scenario& scenario, const ScenarioFields& fields, Player& player) {
  std::size_t nextField = 0;
  for (const ScenarioAction& action : scenario.actions) {
    std::visit(
        [&](const auto& a) {
          if constexpr (std::is_same_v<std::decay_t<decltype(a)>, LoadField>)
            player.Play(a, fields.fields.at(nextField++));
          else
            player.Play(a);
        },
        action);
  }
}

// Brings `run` to the window's start-up state and plays every action on it in order; `fields`
// holds the scenario's field files as LoadScenarioFields read them.
void PlayScenario(const Scenario& scenario, const ScenarioFields& fields, ScenarioRun& run);

// One step, as a tick of the window takes it: the step under the run's scheme, then the time
// grows by its length. Throws StepOverflowError, leaving the state as it was.
void StepRun(ScenarioRun& run);
