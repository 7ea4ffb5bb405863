// The actions of a scenario: what a user does in the window (choose a flow, deposit blobs, open
// slices, ...) and when, in one ordered list that the window and a batch run play alike. The
// command line (cli/) reads them; a recording writes them. Independent of Qt and of any locale.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "sim/field_state.h"

// Choose a flow pattern, as the flow choice does.
struct ChooseFlow {
  FlowPattern flow = FlowPattern::LeftToRight;
  bool operator==(const ChooseFlow&) const = default;
};
// Choose an item of the scheme choice: SchemeSimpleUpwind or SchemeLaxWendroff.
struct ChooseScheme {
  int item = SchemeSimpleUpwind;
  bool operator==(const ChooseScheme&) const = default;
};
// Move the diffusion bar to `position` (0..100), which sets Diff = position * 0.01 / 100.
struct SetDiffusionPosition {
  int position = 0;
  bool operator==(const SetDiffusionPosition&) const = default;
};
// Choose an item of the blob-size choice: 0 Small, 1 Medium, 2 Large (see BlobSizeOfItem).
struct ChooseBlobSize {
  int item = 0;
  bool operator==(const ChooseBlobSize&) const = default;
};
// Set the temperature a deposit writes, 0..1.
struct SetBlobTemperature {
  double temperature = 0.0;
  bool operator==(const SetBlobTemperature&) const = default;
};
// A left click on the field at cell column `x`, row `y` (0..150 each).
struct Deposit {
  int x = 0;
  int y = 0;
  bool operator==(const Deposit&) const = default;
};
// A slice from cell (x0, y0) to cell (x1, y1): columns and rows 0..150 as --slice gives them, or,
// as --drawn-slice gives them, wherever a drag in the window pressed and released, which may lie
// off the grid (the samples are clamped to it).
struct Slice {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool operator==(const Slice&) const = default;
};
// Replace the field with the values of the field CSV file at `path` (not read here).
struct LoadField {
  std::string path;
  bool operator==(const LoadField&) const = default;
};
// Press Pause once (the window only).
struct PressPause {
  bool operator==(const PressPause&) const = default;
};
// The actions after this one happen once `step` steps have been taken; those before the first
// AtStep happen at step 0.
struct AtStep {
  int step = 0;
  bool operator==(const AtStep&) const = default;
};
// Close the chart window of slot `slot`, as the user's close does: the slot is free again.
struct CloseSlice {
  int slot = 0;
  bool operator==(const CloseSlice&) const = default;
};
// What a click on Pause did: the run stops. A batch run does not stand still, so it ignores it.
struct PauseRun {
  bool operator==(const PauseRun&) const = default;
};
// What a click on Start did: the run goes on. A batch run ignores it.
struct ResumeRun {
  bool operator==(const ResumeRun&) const = default;
};

using ScenarioAction =
    std::variant<ChooseFlow, ChooseScheme, SetDiffusionPosition, ChooseBlobSize, SetBlobTemperature,
                 Deposit, Slice, LoadField, PressPause, AtStep, CloseSlice, PauseRun, ResumeRun>;

// The actions in the order the command line gave them.
struct Scenario {
  std::vector<ScenarioAction> actions;
  bool operator==(const Scenario&) const = default;
};

// The step of the scenario's last AtStep, 0 when it has none: where a session ends.
int LastStep(const Scenario& scenario);

// The slots the scenario's slices take, as the window gives them (the lowest free one, SlotSet's
// rule), counted up to the highest: 0 when it opens none, 4 when it ever uses slot 3.
int SlotsUsed(const Scenario& scenario);
