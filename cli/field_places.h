// The --field files of a command line read whole: a fault of one is named after the place its
// --field was given, on the command line or on a line of a session file.
#pragma once

#include <optional>
#include <string>

#include "cli/scenario_args.h"
#include "scenario/scenario_player.h"

inline std::optional<std::string> LoadScenarioFields(const ParsedArgs& parsed,
                                                     ScenarioFields& out) {
  return LoadScenarioFields(parsed.scenario, parsed.fieldPlaces, out);
}
