// The parser's own parts, shared by its files and seen by no one else: the state of the scan,
// an option as the scan reads it, the readers of each option's value, and the messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/scenario_args.h"
#include "slices/slot_set.h"

namespace parser {

// The state of the scan: what was read so far.
struct Scan {
  ParsedArgs parsed;
  bool batch = false;                              // --batch is on the line
  bool windowless = false;                         // the run has no window, as with --batch
  const Wording* wording = &CommandLineWording();  // how the messages name what was given
  SlotSet open;                                    // the slots the slices so far hold
  int lastAt = 0;                                  // the step of the last --at
  std::string folder;                   // a session file's folder, while its lines are read
  std::string place;                    // "FILE: line N: ", while that line is read
  bool inFile = false;                  // reading a session file's lines
  std::optional<UsageError> lineFault;  // a session file line's fault, named in full
  bool play_given = false;
  bool record_given = false;
  bool chart_windows_given = false;
  bool steps_given = false;
  bool every_given = false;
  bool output_given = false;
  bool animation_given = false;
  bool fps_given = false;
  bool scale_given = false;
  // Built in place: a variant temporary moved into the list draws false -Wmaybe-uninitialized
  // warnings from GCC 14.
  template <typename Action>
  void Add(Action action) {
    parsed.scenario.actions.emplace_back(std::in_place_type<Action>, std::move(action));
  }
};

// Reads an option's value into the scan; returns what is wrong with it, if anything.
using Reader = std::optional<std::string> (*)(Scan&, std::string_view);

// An option as the scan reads it: what it is, and how its value is read.
struct Option {
  OptionInfo info;
  Reader read;
};

// The option named `name` exactly ("--flow"), or nullptr.
const Option* OptionNamed(std::string_view name);

// The usage error of `option` and `value` (if one was given), named by `wording`: in the command
// line's, the option as written, the value quoted, what is wrong and "; see --help".
UsageError Fault(const Wording& wording, std::string_view option,
                 std::optional<std::string_view> value, const std::string& what);

// The fault of an option that may not stand on this line (a window's option with --batch, a
// batch option without it), or nullopt.
std::optional<UsageError> CheckMode(const Scan& scan, const OptionInfo& info,
                                    std::optional<std::string_view> value);

// Checks an option's mode and value, then reads it into the scan. `value` is what followed the
// option, if anything did.
std::optional<UsageError> ApplyOption(Scan& scan, const Option& option,
                                      std::optional<std::string_view> value);

// Reads the session file at `path` into the scan, line by line, as options given in its place.
std::optional<std::string> ReadSessionFile(Scan& scan, std::string_view path);

// The readers of the options' values (option_values.cpp), one an option; each returns what is
// wrong with its value, if anything.
std::optional<std::string> ReadFlow(Scan& scan, std::string_view value);
std::optional<std::string> ReadScheme(Scan& scan, std::string_view value);
std::optional<std::string> ReadBlobSize(Scan& scan, std::string_view value);
std::optional<std::string> ReadDiffusion(Scan& scan, std::string_view value);
std::optional<std::string> ReadBlobTemperature(Scan& scan, std::string_view value);
std::optional<std::string> ReadDeposit(Scan& scan, std::string_view value);
std::optional<std::string> ReadSlice(Scan& scan, std::string_view value);
std::optional<std::string> ReadDrawnSlice(Scan& scan, std::string_view value);
std::optional<std::string> ReadCloseSlice(Scan& scan, std::string_view value);
std::optional<std::string> ReadAt(Scan& scan, std::string_view value);
std::optional<std::string> ReadPause(Scan& scan, std::string_view value);
std::optional<std::string> ReadResume(Scan& scan, std::string_view value);
std::optional<std::string> ReadField(Scan& scan, std::string_view value);
std::optional<std::string> ReadPlay(Scan& scan, std::string_view value);
std::optional<std::string> ReadPaused(Scan& scan, std::string_view value);
std::optional<std::string> ReadChartWindows(Scan& scan, std::string_view value);
std::optional<std::string> ReadRecord(Scan& scan, std::string_view value);
std::optional<std::string> ReadSteps(Scan& scan, std::string_view value);
std::optional<std::string> ReadEvery(Scan& scan, std::string_view value);
std::optional<std::string> ReadOutput(Scan& scan, std::string_view value);
std::optional<std::string> ReadBatch(Scan& scan, std::string_view value);
std::optional<std::string> ReadForce(Scan& scan, std::string_view value);
std::optional<std::string> ReadQuiet(Scan& scan, std::string_view value);
std::optional<std::string> ReadAnimation(Scan& scan, std::string_view value);
std::optional<std::string> ReadFps(Scan& scan, std::string_view value);
std::optional<std::string> ReadScale(Scan& scan, std::string_view value);

}  // namespace parser
