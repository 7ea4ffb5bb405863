// The batch run's player as a program that holds a run and takes calls between its steps drives
// it (the Python module's Simulation, the page's module): each action played on the model as a
// batch run plays it, with the slot a slice took and the flow chosen noted, which the state keeps
// only as its velocities.
#pragma once

#include <type_traits>
#include <vector>

#include "scenario/scenario_player.h"
#include "slices/slot_set.h"

// The slots the open slices of `run` hold.
inline SlotSet OpenSlots(const ScenarioRun& run) {
  SlotSet open;
  for (const SliceRecord& slice : run.slices) open.Mark(slice.SliceNo);
  return open;
}

class ProgramPlayer {
 public:
  // Plays on `run`, noting each flow chosen in `flow`.
  ProgramPlayer(ScenarioRun& run, FlowPattern& flow) : model_(run), run_(run), flow_(flow) {}

  template <typename Action>
  void Play(const Action& a) {
    // A slice takes the lowest slot free before it, as ModelPlayer gives it. With every slot
    // taken by slices opened outside the session, a session's slice has no slot, and is not
    // opened, as in the window.
    if constexpr (std::is_same_v<Action, ::Slice>) {
      lastSlot_ = OpenSlots(run_).LowestFree();
      if (lastSlot_ == SlotSet::None) return;
    }
    model_.Play(a);
    if constexpr (std::is_same_v<Action, ChooseFlow>) flow_ = a.flow;
  }
  void Play(const ::LoadField& a, const std::vector<double>& values) { model_.Play(a, values); }

  // The slot of the last slice played, or -1.
  int LastSlot() const { return lastSlot_; }

 private:
  ModelPlayer model_;
  ScenarioRun& run_;
  FlowPattern& flow_;
  int lastSlot_ = -1;
};
