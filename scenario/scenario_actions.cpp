// LastStep and SlotsUsed: what a scenario's actions add up to.
#include "scenario/scenario_actions.h"

#include <algorithm>

#include "slices/slot_set.h"

int LastStep(const Scenario& scenario) {
  int last = 0;
  for (const ScenarioAction& action : scenario.actions)
    if (const auto* at = std::get_if<AtStep>(&action)) last = at->step;
  return last;
}

int SlotsUsed(const Scenario& scenario) {
  SlotSet open;
  int used = 0;
  for (const ScenarioAction& action : scenario.actions) {
    if (std::holds_alternative<Slice>(action)) {
      // Slot numbers count from 0, so slice slots 0 and 1 give `used` = 2.
      used = std::max(used, open.TakeLowest() + 1);
    } else if (const auto* close = std::get_if<CloseSlice>(&action)) {
      // A closed slot is free for the next Slice. Opening two slices, closing slot 0 and opening a
      // third still gives 2.
      open.Free(close->slot);
    }
  }
  return used;
}
