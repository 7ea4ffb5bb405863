// The call's whole numbers, each given to the parser as the option that reads its kind.
#include "batch/call_numbers.h"

#include <string>
#include <vector>

#include "batch/simulation.h"
#include "cli/scenario_args.h"

namespace {

// `args` read as a run without a window reads them, `value` naming the option `option`; throws
// SimulationValueError with the parser's message.
ParsedArgs Read(const std::vector<std::string>& args, const char* option, const CallValue& value,
                const SlotSet& open = SlotSet()) {
  const CallWording wording(option, {value});
  ParseContext context;
  context.open = open;
  context.windowless = true;
  context.wording = &wording;
  auto result = ParseScenarioArgs(args, context);
  if (auto* fault = std::get_if<UsageError>(&result)) throw SimulationValueError(fault->message);
  return std::get<ParsedArgs>(std::move(result));
}

}  // namespace

int CallSteps(const CallValue& steps) {
  const ParsedArgs parsed = Read({"--at", steps.text}, "--at", steps);
  return std::get<AtStep>(parsed.scenario.actions.front()).step;
}

int CallEvery(const CallValue& every) {
  return Read({"--batch", "--steps", "1", "--every", every.text}, "--every", every).batch.every;
}

int CallScale(const CallValue& scale) {
  return Read({"--batch", "--steps", "1", "--scale", scale.text}, "--scale", scale).batch.scale;
}

int CallSlot(const CallValue& slot) {
  // With every slot taken, only the range is checked.
  SlotSet all;
  for (int k = 0; k < NSlices; ++k) all.Mark(k);
  const ParsedArgs parsed = Read({"--close-slice", slot.text}, "--close-slice", slot, all);
  return std::get<CloseSlice>(parsed.scenario.actions.front()).slot;
}
