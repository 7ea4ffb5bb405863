// A scenario played on the model alone, as the main window plays it through its handlers: the
// start-up state, then each action in order, then steps of the same length and time as the
// window's ticks.
#pragma once

#include <memory>
#include <optional>
#include <string>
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

// Brings `run` to the window's start-up state and plays every action on it in order; `fields`
// holds the scenario's field files as LoadScenarioFields read them.
void PlayScenario(const Scenario& scenario, const ScenarioFields& fields, ScenarioRun& run);

// One step, as a tick of the window takes it: the step under the run's scheme, then the time
// grows by its length. Throws StepOverflowError, leaving the state as it was.
void StepRun(ScenarioRun& run);
