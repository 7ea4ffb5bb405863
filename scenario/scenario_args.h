// The scenario options of the command line: the start-up actions a user would take in the
// window (choose a flow, deposit blobs, open slices, ...) read into one ordered list, so that
// the window or a batch run can play them in the order they were given, and the options of a
// batch run. Independent of Qt and of any locale.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The slots the scenario's slices take, as the window gives them (the lowest free one), counted
// up to the highest: 0 when it opens none, 4 when it ever uses slot 3.
int SlotsUsed(const Scenario& scenario);

// The most slices a scenario may open.
constexpr int kMaxScenarioSlices = 4;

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

// Where the window opens each new chart (slice) window: at its one design place, over the main
// window, or beside the main window, each chart in a place of its own (see window_placement.h).
enum class ChartWindows { Default, Beside };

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

// Where an option may be given: anywhere, in the window's line only, or in a batch run's only.
enum class OptionMode { Any, WindowOnly, BatchOnly };
// What an option is about, as --help and the manual page group them: the scenario's actions,
// sessions (actions at a step, session files), and batch runs. Only scenario and session actions
// may stand in a session file.
enum class OptionGroup { Scenario, Session, Batch };

// One option of the program, as the parser reads it and as --help and the manual page show it.
struct OptionInfo {
  std::string_view name;  // with its "--"
  std::string_view form;  // its value as the usage writes it, or "" for an option with none
  OptionMode mode;
  OptionGroup group;
  std::string_view help;  // one sentence or two for --help
  bool inSessionFile;     // may stand in a file given to --play
};

// Every option this program reads from its command line, in the order --help lists them.
// --help and --version are Qt's and not among them.
std::span<const OptionInfo> ProgramOptions();

// The first fault of a command line. `option` is the option as written without its value
// ("--flow"); `value` is the value as given, empty when there is none. `message` is one line
// without a trailing newline that names both, says what is allowed and ends in "; see --help":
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

// `value` as a message quotes it: in double quotes, with control bytes spelled out, so that the
// message stays one line.
std::string QuotedValue(std::string_view value);

// The usage error for `arg`, an argument that no option took. `positional` tells that it is an
// argument rather than an option: it came after "--", or it does not start with '-'.
//   --bogus "1": unknown option; see --help
//   -steps: unknown option; write options with two dashes, as --steps; see --help
//   "foo": unexpected argument; every option starts with --; see --help
UsageError UnknownArgument(std::string_view arg, bool positional);

// The arguments that give `action` back when parsed: {"--flow", "swirl"}, {"--deposit",
// "30,75"}, {"--diffusion", "0.0001"}, {"--paused"}, {"--field=--odd.csv"}. Numbers are written
// in the shortest form that reads back the same, with '.' as the decimal point.
std::vector<std::string> ScenarioActionArgs(const ScenarioAction& action);

// An option and its value as arguments that read back as them: {option, value}, or
// {"option=value"} when the value starts with "--".
std::vector<std::string> JoinedIfDashed(const std::string& option, const std::string& value);

// The line of a session file that gives `action` back: ScenarioActionArgs joined by a space, the
// value as it is ("--field a b.csv"), but a --field path that holds a control byte, starts or
// ends with a blank, or starts with "$'" in DollarQuoted's form: --field $'new\nline.csv'.
std::string SessionLine(const ScenarioAction& action);

// Whether `text` holds a control byte (below 0x20, or 0x7F), which neither a line of a session
// file nor the command a run record begins with may hold as it is.
bool HoldsControlByte(std::string_view text);

// `text` in the $'...' form that bash and other shells read, and a session file's line too: in
// single quotes after a '$', '\' and '\'' written \\ and \', a line feed, a tab and a carriage
// return \n, \t and \r, any other control byte \xHH (two hex digits, upper case); every other
// byte as it is.
std::string DollarQuoted(std::string_view text);

// The value that `text`, written in the $'...' form, stands for: the escapes \n, \t, \r, \\,
// \' and \xHH (two hex digits) read back. nullopt, with what is wrong in `fault`, when `text`
// is not that form: an escape other than those, a quote that ends it before its end, no
// closing quote, or \x00, which no path holds.
std::optional<std::string> ReadDollarQuoted(std::string_view text, std::string& fault);

// A word that a POSIX shell reads back as `arg`: as it is when it holds only letters, digits and
// -_./,=:+@%, in single quotes otherwise, and in DollarQuoted's form when it holds a control
// byte, so that the command stays on one line (a shell that reads $'...', as bash does, is then
// needed).
std::string ShellWord(std::string_view arg);

// ScenarioActionArgs joined by single spaces, as a run record shows it: "--flow swirl". Values
// are not quoted; a path with spaces needs quoting before it is given to a shell.
std::string ScenarioActionText(const ScenarioAction& action);

// The arguments of every action of `scenario`, in order.
std::vector<std::string> ScenarioArgs(const Scenario& scenario);
