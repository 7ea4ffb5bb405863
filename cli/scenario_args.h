// The command line read whole: ParseScenarioArgs turns the scenario options into the ordered
// list of actions (scenario/scenario_actions.h) that the window or a batch run plays in the
// order they were given, reads the session files of --play among them, and takes the options of
// a batch run; its faults are usage errors of one line. Independent of Qt and of any locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/chart_windows.h"
#include "cli/option_table.h"
#include "scenario/action_text.h"
#include "scenario/quoted_value.h"
#include "scenario/scenario_actions.h"
#include "scenario/wording.h"
#include "slices/slot_set.h"

// The options of a run without a window. `batch` tells whether --batch was given; the others
// are only accepted with it. --steps is required with --batch and is at least 1; --every is at
// least 1, and 0 when it was not given (the caller picks the default). `animation` is the
// --animation file, empty when none was given; `fps` and `scale` are 0 when not given (see
// animation_format.h for their ranges and defaults).
struct BatchOptions {
  bool batch = false;
  int steps = 0;
  int every = 0;
  std::string output;
  bool force = false;
  bool quiet = false;
  std::string animation;
  int fps = 0;
  int scale = 0;
  bool operator==(const BatchOptions&) const = default;
};

// A command line read whole: the scenario, the batch options and, in their original order and
// untouched, every argument that is neither (Qt's own options and their values, --help,
// --version, misspelt options, and everything from a "--" argument on, that "--" included).
struct ParsedArgs {
  Scenario scenario;
  BatchOptions batch;
  std::vector<std::string> other;
  std::string record;  // --record FILE: the window writes its session there
  ChartWindows chartWindows = ChartWindows::Default;  // --chart-windows
  // For each LoadField of the scenario, in order, where it was given: "FILE: line N: " for a
  // line of a session file, "" for the command line. A fault of its file is named after it.
  std::vector<std::string> fieldPlaces;
};

// The largest session file --play reads.
constexpr std::size_t kMaxSessionFileBytes = 1u << 20;

// The first fault of a command line. `option` is the option as written without its value
// ("--flow"); `value` is the value as given, empty when there is none. `message` is one line
// without a trailing newline that names both, says what is allowed and, in the command line's
// wording, ends in "; see --help":
//   --flow "sideways": unknown flow; use one of left-to-right, ..., wave; see --help
struct UsageError {
  std::string option;
  std::string value;
  std::string message;
};

// Reads the arguments after argv[0] left to right. An option takes its value as "--opt VALUE"
// or "--opt=VALUE"; in the first form an argument that starts with "--" is never taken as the
// value (the value is then missing; "--field=--odd.csv" still works). Returns the first fault
// found, scanning left to right, and after the scan the faults of the whole line (--batch
// without --steps). A batch run's line with arguments passed on in `other` has its first fault
// there, so it is returned without the faults of the whole line: the caller names that argument.
std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args);
// The same for options given to a run already under way, whose slices hold the slots in `open`:
// a --slice takes the lowest slot free of them, and a --close-slice needs its slot among them.
std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args,
                                                       const SlotSet& open);

// How a run that is neither the window's nor a batch run's reads the options given to it.
struct ParseContext {
  // The slots the run's slices hold already.
  SlotSet open;
  // The run has no window: a window's option is refused as a batch run refuses it.
  bool windowless = false;
  // How the messages name what was given; a session file's lines are named in the command
  // line's words whatever it is, since they are command-line options.
  const Wording* wording = &CommandLineWording();
};
std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args,
                                                       const ParseContext& context);

// The usage error for `arg`, an argument that no option took. `positional` tells that it is an
// argument rather than an option: it came after "--", or it does not start with '-'.
//   --bogus "1": unknown option; see --help
//   -steps: unknown option; write options with two dashes, as --steps; see --help
//   "foo": unexpected argument; every option starts with --; see --help
UsageError UnknownArgument(std::string_view arg, bool positional);
