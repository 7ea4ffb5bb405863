// ParseScenarioArgs: one pass over the arguments, each of ours checked as it comes and turned into
// an action or a batch setting, everything else passed on untouched.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "scenario/animation_format.h"
#include "scenario/input_file.h"
#include "scenario/scenario_args.h"
#include "scenario/scenario_values.h"
#include "sim/startup.h"

namespace {

// Diff for a bar position, as the diffusion bar computes it.
double DiffusionOfPosition(int position) {
  return DiffusionAtBarPosition(position, DiffusionBarMaximum);
}
// How far a value may lie from a bar step and still be that step: far below the 0.0001 between
// steps, far above the rounding of a decimal text.
constexpr double kStepTolerance = 1e-12;

const std::string kLargestInt = std::to_string(std::numeric_limits<int>::max());

// What is wrong with `value`, a whole number's text that WholeInt refused: too large (with
// `largest`, the rule that names the largest value allowed), out of range below (with `rule`),
// or not a whole number at all.
std::string NotWholeFault(std::string_view value, const std::string& largest,
                          const std::string& rule) {
  const int beyond = WholeIntBeyond(value);
  if (beyond > 0) return "too large; " + largest;
  if (beyond < 0) return "out of range; " + rule;
  return "not a whole number; " + rule;
}

const std::string kDiffusionRule = "use a number from 0 to 0.01 in steps of 0.0001";
const std::string kCellRule = "whole numbers from 0 to " + std::to_string(StartupCells);

// The state of the scan: what was read so far.
struct Scan {
  ParsedArgs parsed;
  bool batch = false;                           // --batch is on the line
  std::array<bool, kMaxScenarioSlices> open{};  // the slots the slices so far hold
  int lastAt = 0;                               // the step of the last --at
  std::string folder;                           // a session file's folder, while its lines are read
  std::string place;                            // "FILE: line N: ", while that line is read
  bool inFile = false;                          // reading a session file's lines
  std::optional<UsageError> lineFault;          // a session file line's fault, named in full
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

template <std::size_t N>
std::optional<std::string> ReadChoice(const std::array<NamedItem, N>& names, const char* what,
                                      std::string_view value, int& item) {
  const std::optional<int> found = ItemNamed(names, value);
  if (!found) return std::string("unknown ") + what + "; use one of " + NameList(names);
  item = *found;
  return std::nullopt;
}

std::optional<std::string> ReadFlow(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kFlowNames, "flow", value, item)) return fault;
  scan.Add(ChooseFlow{static_cast<FlowPattern>(item)});
  return std::nullopt;
}

std::optional<std::string> ReadScheme(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kSchemeNames, "scheme", value, item)) return fault;
  scan.Add(ChooseScheme{item});
  return std::nullopt;
}

std::optional<std::string> ReadBlobSize(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kBlobSizeNames, "blob size", value, item)) return fault;
  scan.Add(ChooseBlobSize{item});
  return std::nullopt;
}

std::optional<std::string> ReadDiffusion(Scan& scan, std::string_view value) {
  const std::optional<double> d = WholeFiniteDouble(value);
  if (!d) return "not a number; " + kDiffusionRule;
  if (*d < -kStepTolerance || *d > DiffusionOfPosition(DiffusionBarMaximum) + kStepTolerance)
    return "out of range; " + kDiffusionRule;
  const int position = static_cast<int>(std::lround(*d / DiffusionOfPosition(1)));
  if (std::fabs(DiffusionOfPosition(position) - *d) > kStepTolerance)
    return "not a step of the diffusion bar; " + kDiffusionRule;
  scan.Add(SetDiffusionPosition{position});
  return std::nullopt;
}

std::optional<std::string> ReadBlobTemperature(Scan& scan, std::string_view value) {
  const std::optional<double> t = WholeFiniteDouble(value);
  if (!t) return "not a number; use a number from 0 to 1";
  if (!(*t >= 0.0 && *t <= 1.0)) return "out of range; use a number from 0 to 1";
  scan.Add(SetBlobTemperature{*t});
  return std::nullopt;
}

// `count` cell coordinates "a,b,..." each within the grid, or what is wrong with them.
std::optional<std::string> ReadCells(std::string_view value, std::size_t count, const char* form,
                                     std::vector<int>& cells) {
  const std::string rule = std::string("use ") + form + ", " + kCellRule;
  const std::optional<std::vector<int>> read = WholeIntList(value, count);
  if (!read) {
    if (const int beyond = WholeIntListBeyond(value, count); beyond != 0)
      return (beyond > 0 ? "too large; " : "a cell outside the grid; ") + rule;
    return "not " + std::to_string(count) + " whole numbers separated by ','; " + rule;
  }
  for (const int c : *read)
    if (c < 0 || c > StartupCells) return "a cell outside the grid; " + rule;
  cells = *read;
  return std::nullopt;
}

std::optional<std::string> ReadDeposit(Scan& scan, std::string_view value) {
  std::vector<int> c;
  if (auto fault = ReadCells(value, 2, "X,Y", c)) return fault;
  scan.Add(Deposit{c[0], c[1]});
  return std::nullopt;
}

// The slot a new slice takes, the lowest free one, as the window gives it, or what is wrong.
std::optional<std::string> TakeSlot(Scan& scan) {
  for (bool& taken : scan.open)
    if (!taken) {
      taken = true;
      return std::nullopt;
    }
  return "a fifth slice; at most " + std::to_string(kMaxScenarioSlices) + " slices";
}

std::optional<std::string> ReadSlice(Scan& scan, std::string_view value) {
  std::vector<int> c;
  if (auto fault = ReadCells(value, 4, "X0,Y0,X1,Y1", c)) return fault;
  if (auto fault = TakeSlot(scan)) return fault;
  scan.Add(Slice{c[0], c[1], c[2], c[3]});
  return std::nullopt;
}

// A drag as the window saw it: the pointer may be released far off the view.
constexpr int kMaxDrawnCell = 100000;

std::optional<std::string> ReadDrawnSlice(Scan& scan, std::string_view value) {
  const std::string rule = "use X0,Y0,X1,Y1, whole numbers from -" + std::to_string(kMaxDrawnCell) +
                           " to " + std::to_string(kMaxDrawnCell);
  const std::optional<std::vector<int>> c = WholeIntList(value, 4);
  if (!c) {
    if (const int beyond = WholeIntListBeyond(value, 4); beyond != 0)
      return (beyond > 0 ? "too large; " : "a cell too far off the grid; ") + rule;
    return "not 4 whole numbers separated by ','; " + rule;
  }
  for (const int v : *c)
    if (v < -kMaxDrawnCell || v > kMaxDrawnCell) return "a cell too far off the grid; " + rule;
  if (auto fault = TakeSlot(scan)) return fault;
  scan.Add(Slice{(*c)[0], (*c)[1], (*c)[2], (*c)[3]});
  return std::nullopt;
}

std::optional<std::string> ReadCloseSlice(Scan& scan, std::string_view value) {
  const std::optional<int> slot = WholeInt(value);
  const std::string rule = "use a slot from 0 to " + std::to_string(kMaxScenarioSlices - 1);
  if (!slot) return NotWholeFault(value, rule, rule);
  if (*slot < 0 || *slot >= kMaxScenarioSlices) return "out of range; " + rule;
  if (!scan.open[*slot]) {
    std::string open;
    for (int k = 0; k < kMaxScenarioSlices; ++k)
      if (scan.open[k]) open += (open.empty() ? "" : ", ") + std::to_string(k);
    return "no slice is open in that slot here; " +
           (open.empty() ? std::string("none is open") : "the open slots are " + open);
  }
  scan.open[*slot] = false;
  scan.Add(CloseSlice{*slot});
  return std::nullopt;
}

std::optional<std::string> ReadAt(Scan& scan, std::string_view value) {
  const std::optional<int> step = WholeInt(value);
  if (!step)
    return NotWholeFault(value, "use a whole number of steps from 0 to " + kLargestInt,
                         "use a whole number of steps, at least 0");
  if (*step < 0) return "out of range; use a whole number of steps, at least 0";
  if (*step < scan.lastAt)
    return "before the earlier --at " + std::to_string(scan.lastAt) + "; give the steps in order";
  scan.lastAt = *step;
  scan.Add(AtStep{*step});
  return std::nullopt;
}

std::optional<std::string> ReadPause(Scan& scan, std::string_view) {
  scan.Add(PauseRun{});
  return std::nullopt;
}
std::optional<std::string> ReadResume(Scan& scan, std::string_view) {
  scan.Add(ResumeRun{});
  return std::nullopt;
}

std::optional<std::string> ReadField(Scan& scan, std::string_view value) {
  if (value.empty()) return "an empty path; use the path of a field CSV file";
  // A session file's field files lie beside it: a folder of both can be shared as it is.
  const std::filesystem::path path{std::string(value)};
  scan.parsed.fieldPlaces.push_back(scan.inFile ? scan.place : std::string());
  if (scan.inFile && path.is_relative() && !scan.folder.empty())
    scan.Add(LoadField{(std::filesystem::path(scan.folder) / path).string()});
  else
    scan.Add(LoadField{std::string(value)});
  return std::nullopt;
}

std::optional<std::string> ReadSessionFile(Scan& scan, std::string_view path);

std::optional<std::string> ReadPlay(Scan& scan, std::string_view value) {
  if (value.empty()) return "an empty path; use the path of a session file";
  scan.play_given = true;
  return ReadSessionFile(scan, value);
}

std::optional<std::string> ReadPaused(Scan& scan, std::string_view) {
  scan.Add(PressPause{});
  return std::nullopt;
}

// A batch setting given at most once.
std::optional<std::string> Once(bool& given) {
  if (given) return "given twice; give it once";
  given = true;
  return std::nullopt;
}

constexpr std::array<NamedItem, 2> kChartWindowsNames = {
    {{"default", static_cast<int>(ChartWindows::Default)},
     {"beside", static_cast<int>(ChartWindows::Beside)}}};

std::optional<std::string> ReadChartWindows(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.chart_windows_given)) return fault;
  int item = 0;
  if (auto fault = ReadChoice(kChartWindowsNames, "place", value, item)) return fault;
  scan.parsed.chartWindows = static_cast<ChartWindows>(item);
  return std::nullopt;
}

std::optional<std::string> ReadRecord(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.record_given)) return fault;
  if (value.empty()) return "an empty path; use the path of a file to record to";
  scan.parsed.record = std::string(value);
  return std::nullopt;
}

std::optional<std::string> ReadCount(std::string_view value, int& count) {
  const std::optional<int> n = WholeInt(value);
  if (!n)
    return NotWholeFault(value, "use a whole number from 1 to " + kLargestInt,
                         "use a whole number of at least 1");
  if (*n < 1) return "out of range; use a whole number of at least 1";
  count = *n;
  return std::nullopt;
}

std::optional<std::string> ReadSteps(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.steps_given)) return fault;
  return ReadCount(value, scan.parsed.batch.steps);
}

std::optional<std::string> ReadEvery(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.every_given)) return fault;
  return ReadCount(value, scan.parsed.batch.every);
}

std::optional<std::string> ReadOutput(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.output_given)) return fault;
  if (value.empty()) return "an empty path; use the path of a folder";
  scan.parsed.batch.output = std::string(value);
  return std::nullopt;
}

std::optional<std::string> ReadBatch(Scan& scan, std::string_view) {
  scan.parsed.batch.batch = true;
  return std::nullopt;
}
std::optional<std::string> ReadForce(Scan& scan, std::string_view) {
  scan.parsed.batch.force = true;
  return std::nullopt;
}
std::optional<std::string> ReadQuiet(Scan& scan, std::string_view) {
  scan.parsed.batch.quiet = true;
  return std::nullopt;
}

std::optional<std::string> ReadAnimation(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.animation_given)) return fault;
  if (!AnimationFormatOf(value))
    return std::string("not a known format; use a file name ending in ")
        .append(kAnimationExtensions);
  scan.parsed.batch.animation = std::string(value);
  return std::nullopt;
}

// A whole number from `low` to `high`, or what is wrong with it.
std::optional<std::string> ReadBounded(std::string_view value, int low, int high, int& number) {
  const std::string rule =
      "use a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  const std::optional<int> n = WholeInt(value);
  if (!n) return NotWholeFault(value, rule, rule);
  if (*n < low || *n > high) return "out of range; " + rule;
  number = *n;
  return std::nullopt;
}

std::optional<std::string> ReadFps(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.fps_given)) return fault;
  return ReadBounded(value, kMinFps, kMaxFps, scan.parsed.batch.fps);
}

std::optional<std::string> ReadScale(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.scale_given)) return fault;
  return ReadBounded(value, kMinScale, kMaxScale, scan.parsed.batch.scale);
}

constexpr OptionMode Any = OptionMode::Any;
constexpr OptionMode WindowOnly = OptionMode::WindowOnly;
constexpr OptionMode BatchOnly = OptionMode::BatchOnly;
constexpr OptionGroup ScenarioGroup = OptionGroup::Scenario;
constexpr OptionGroup SessionGroup = OptionGroup::Session;
constexpr OptionGroup BatchGroup = OptionGroup::Batch;

// Every option: name, value form, mode, group, help, whether a session file may hold it; then
// its reader.
constexpr Option kOptions[] = {
    {{"--flow", "NAME", Any, ScenarioGroup,
      "Choose the flow pattern: left-to-right, diag-down, explode, swirl, still, implode or "
      "wave.",
      true},
     ReadFlow},
    {{"--scheme", "upwind|lax-wendroff", Any, ScenarioGroup,
      "Choose the scheme: upwind or lax-wendroff.", true},
     ReadScheme},
    {{"--diffusion", "D", Any, ScenarioGroup, "Set the diffusion: 0 to 0.01 in steps of 0.0001.",
      true},
     ReadDiffusion},
    {{"--blob-size", "small|medium|large", Any, ScenarioGroup,
      "Choose the blob size: small, medium or large.", true},
     ReadBlobSize},
    {{"--blob-temperature", "T", Any, ScenarioGroup, "Set the blob temperature: 0 to 1.", true},
     ReadBlobTemperature},
    {{"--deposit", "X,Y", Any, ScenarioGroup,
      "Deposit a blob at column X, row Y (0 to 150), as a left click does. Repeatable.", true},
     ReadDeposit},
    {{"--slice", "X0,Y0,X1,Y1", Any, ScenarioGroup,
      "Open a slice from (X0, Y0) to (X1, Y1), as a right drag does, in the lowest free slot. "
      "At most 4 at once.",
      true},
     ReadSlice},
    {{"--field", "FILE", Any, ScenarioGroup,
      "Replace every cell of the field with the file's 151 lines of 151 comma-separated "
      "numbers.",
      true},
     ReadField},
    {{"--paused", "", WindowOnly, ScenarioGroup, "Window only: press Pause once.", true},
     ReadPaused},
    {{"--chart-windows", "default|beside", WindowOnly, ScenarioGroup,
      "Window only: where each new chart window opens: beside the main window (the first to "
      "its right, the next below it, column by column within the screen) or at its default "
      "place, over the main window.",
      false},
     ReadChartWindows},
    {{"--at", "N", Any, SessionGroup,
      "The actions after it happen once N steps have been taken (N never smaller than an "
      "earlier --at); those before any --at happen at the start.",
      true},
     ReadAt},
    {{"--close-slice", "K", Any, SessionGroup,
      "Close the chart window of slot K (0 to 3), as its close button does; the slot is free "
      "again.",
      true},
     ReadCloseSlice},
    {{"--pause", "", Any, SessionGroup,
      "What a click on Pause did: the run stops. A batch run ignores it.", true},
     ReadPause},
    {{"--resume", "", Any, SessionGroup,
      "What a click on Start did: the run goes on. A batch run ignores it.", true},
     ReadResume},
    {{"--drawn-slice", "X0,Y0,X1,Y1", Any, SessionGroup,
      "A slice as a drag drew it, whose release may lie off the grid (as a recording writes "
      "it): the samples are clamped to the grid, as the window clamps them.",
      true},
     ReadDrawnSlice},
    {{"--play", "FILE", Any, SessionGroup,
      "Play a session file: its options, one per line, at this place among the others. Its "
      "--field files are found beside it. A batch run without --steps runs to its last --at "
      "(which must be past step 0).",
      false},
     ReadPlay},
    {{"--record", "FILE", WindowOnly, SessionGroup,
      "Window only: record the session to FILE as it goes, in the form --play reads.", false},
     ReadRecord},
    {{"--batch", "", BatchOnly, BatchGroup, "Run without a window; needs --steps or --play.",
      false},
     ReadBatch},
    {{"--steps", "N", BatchOnly, BatchGroup, "Batch only: take N steps (at least 1).", false},
     ReadSteps},
    {{"--every", "K", BatchOnly, BatchGroup,
      "Batch only: write outputs at step 0, every K steps and at step N (by default only at "
      "step N). An animation's frames are these outputs: K = N / 250 gives about 10 s at 25 "
      "frames a second.",
      false},
     ReadEvery},
    {{"--output", "DIR", BatchOnly, BatchGroup,
      "Batch only: the folder for the outputs (default: the current one), made if it is "
      "missing in a folder that exists.",
      false},
     ReadOutput},
    {{"--force", "", Any, BatchGroup,
      "Replace files: a batch run's outputs of the same names, after removing the files of "
      "the earlier run its run.csv lists, or the file of --record.",
      false},
     ReadForce},
    {{"--quiet", "", BatchOnly, BatchGroup, "Batch only: no progress line.", false}, ReadQuiet},
    {{"--animation", "FILE", BatchOnly, BatchGroup,
      "Batch only: write the pictures of the output steps as an animation, one frame each, "
      "through ffmpeg; the format by the extension: .mp4 (H.264), .webm (VP9), .gif or .mkv "
      "(FFV1, lossless). Needs --every K, the steps from one frame to the next. Alone it "
      "writes the animation and run.csv only; with --output the field, picture and slice files "
      "too.",
      false},
     ReadAnimation},
    {{"--fps", "F", BatchOnly, BatchGroup,
      "Batch only: the animation's frames per second, 1 to 120 (default 25).", false},
     ReadFps},
    {{"--scale", "S", BatchOnly, BatchGroup,
      "Batch only: draw each cell as S x S pixels, 1 to 8, in the PNG outputs and the "
      "animation (default 1 for the PNGs, 4 for the animation).",
      false},
     ReadScale},
};

std::array<OptionInfo, std::size(kOptions)> MakeOptionInfos() {
  std::array<OptionInfo, std::size(kOptions)> infos{};
  for (std::size_t k = 0; k < infos.size(); ++k) infos[k] = kOptions[k].info;
  return infos;
}

const Option* OptionNamed(std::string_view name) {
  for (const Option& o : kOptions)
    if (o.info.name == name) return &o;
  return nullptr;
}

UsageError Fault(std::string_view option, std::optional<std::string_view> value,
                 const std::string& what) {
  // An unknown option's name is as it was given: with a control byte in it, it is quoted, its
  // bytes spelled out, so that the message stays one line.
  const bool plain = std::none_of(option.begin(), option.end(), [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b < 0x20 || b == 0x7F;
  });
  std::string message = plain ? std::string(option) : QuotedValue(option);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `" " + std::string`.
  if (value) message.append(" ").append(QuotedValue(*value));
  message.append(": ").append(what).append("; see --help");
  return UsageError{std::string(option), std::string(value.value_or("")), message};
}

// Whether --batch is among the options; it decides which options are allowed anywhere on the
// line, before it as well as after it.
bool HasBatch(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--batch" || a.rfind("--batch=", 0) == 0) return true;
  }
  return false;
}

// Checks an option's mode and value, then reads it into the scan. `value` is what followed the
// option, if anything did.
// Whether the option may stand on this line at all.
std::optional<UsageError> CheckMode(const Scan& scan, const OptionInfo& info,
                                    std::optional<std::string_view> value) {
  if (info.mode == OptionMode::WindowOnly && scan.batch)
    return Fault(info.name, value, "for the window only; not with --batch");
  if (info.mode == OptionMode::BatchOnly && !scan.batch)
    return Fault(info.name, value, "for a batch run only; give --batch too");
  return std::nullopt;
}

std::optional<UsageError> ApplyOption(Scan& scan, const Option& option,
                                      std::optional<std::string_view> value) {
  const OptionInfo& info = option.info;
  if (auto fault = CheckMode(scan, info, value)) return fault;
  if (info.form.empty() && value) return Fault(info.name, value, "takes no value");
  if (!info.form.empty() && !value)
    return Fault(
        info.name, std::nullopt,
        "a value is missing; write " + std::string(info.name) + " " + std::string(info.form));
  if (auto fault = option.read(scan, value.value_or(""))) {
    // A line of a session file names its own fault, with the file and the line in front.
    if (scan.lineFault) return std::exchange(scan.lineFault, std::nullopt);
    return Fault(info.name, value, *fault);
  }
  return std::nullopt;
}

// `text` without the spaces and tabs at its start (`front`) and at its end (`back`).
std::string_view WithoutBlanks(std::string_view text, bool front, bool back) {
  while (front && !text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (back && !text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Whether `text` is UTF-8 throughout: a session file is text, and a binary one is refused.
bool IsUtf8Text(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (b == 0) return false;
    // C0, C1 and F5 to FF lead no character: they begin overlong forms or code points past
    // U+10FFFF.
    const int more = b < 0x80                 ? 0
                     : b >= 0xC2 && b <= 0xDF ? 1
                     : b >= 0xE0 && b <= 0xEF ? 2
                     : b >= 0xF0 && b <= 0xF4 ? 3
                                              : -1;
    if (more < 0 || k + more >= text.size() + (more == 0 ? 1 : 0)) return false;
    // The second byte's range rules out the other overlong forms (after E0 and F0), the
    // surrogates (after ED) and the code points past U+10FFFF (after F4).
    const unsigned low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const unsigned high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    for (int m = 1; m <= more; ++m) {
      const unsigned c = static_cast<unsigned char>(text[k + m]);
      if (c < (m == 1 ? low : 0x80) || c > (m == 1 ? high : 0xBF)) return false;
    }
    k += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// The text of the session file at `path`, or what is wrong with the file.
std::variant<std::string, std::string> SessionText(const std::string& path) {
  using Result = std::variant<std::string, std::string>;
  const auto fault = [](std::string what) {
    return Result(std::in_place_index<1>, std::move(what));
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fault("a folder; give a session file");
  // A named pipe or a device is refused before it is opened, as a field file is.
  std::uintmax_t size = 0;
  if (auto notRegular = RegularFileFault(path, size)) return fault(std::move(*notRegular));
  const std::string limit = "the " + std::to_string(kMaxSessionFileBytes >> 20) + " MiB";
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return fault("cannot be opened (" +
                 std::string(errno ? std::generic_category().message(errno) : "unknown") + ")");
  // Read with the limit, not after measuring: the file may grow while it is read.
  std::string text(kMaxSessionFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return fault("could not be read to its end");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSessionFileBytes)
    return fault("larger than " + limit + " a session file may have");
  if (!IsUtf8Text(text)) return fault("not a text file; a session file holds one option a line");
  return Result(std::in_place_index<0>, std::move(text));
}

std::optional<std::string> ReadSessionFile(Scan& scan, std::string_view pathText) {
  const std::string path(pathText);
  if (scan.inFile) return "inside a session file; play one file at a time";
  std::variant<std::string, std::string> read = SessionText(path);
  if (read.index() == 1) return std::get<1>(read);
  std::string_view text = std::get<0>(read);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);

  scan.inFile = true;
  scan.folder = std::filesystem::path(path).parent_path().string();
  std::optional<UsageError> failed;
  int number = 0;
  while (!text.empty() && !failed) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = WithoutBlanks(line, true, false);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = path + ": line " + std::to_string(number) + ": ";

    // "--opt VALUE" or "--opt=VALUE": the value is the rest of the line, unquoted. Blanks nobody
    // sees are forgiven: at the line's end, and any run of them between the option and its
    // value. Only "--field=PATH" takes its path to the line's very end, so that a path that
    // ends in a blank can be written.
    const std::size_t cut = line.find_first_of(" \t=");
    const std::string_view name = line.substr(0, cut);
    const Option* option = name.rfind("--", 0) == 0 ? OptionNamed(name) : nullptr;
    const bool joined = cut != std::string_view::npos && line[cut] == '=';
    if (!(joined && option && option->info.form == "FILE")) line = WithoutBlanks(line, false, true);
    std::optional<std::string_view> value;
    if (joined)
      value = line.substr(cut + 1);
    else if (cut < line.size())
      value = WithoutBlanks(line.substr(cut), true, false);
    scan.place = where;
    if (!option) {
      failed = UnknownArgument(line, false);
    } else if (!option->info.inSessionFile) {
      failed =
          Fault(option->info.name, value, "not in a session file; give it on the command line");
    } else if (value && value->rfind("$'", 0) == 0) {
      // A value written as $'...', with escapes: a path that holds a line break.
      std::string fault;
      if (const std::optional<std::string> read = ReadDollarQuoted(*value, fault))
        failed = ApplyOption(scan, *option, std::string_view(*read));
      else
        failed = Fault(option->info.name, value, fault);
    } else {
      failed = ApplyOption(scan, *option, value);
    }
    if (failed) failed->message.insert(0, where);
  }
  scan.inFile = false;
  scan.folder.clear();
  scan.place.clear();
  if (!failed) return std::nullopt;
  scan.lineFault = std::move(failed);
  return scan.lineFault->message;
}

}  // namespace

std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args) {
  Scan scan;
  scan.batch = HasBatch(args);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      scan.parsed.other.insert(scan.parsed.other.end(), args.begin() + i, args.end());
      break;
    }
    const std::size_t equals = arg.find('=');
    const Option* option = arg.rfind("--", 0) == 0 ? OptionNamed(arg.substr(0, equals)) : nullptr;
    if (!option) {
      scan.parsed.other.emplace_back(arg);
      continue;
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = arg.substr(equals + 1);
    // The mode is named before a value is looked for: "--steps 5" without --batch is about
    // --steps alone.
    if (auto fault = CheckMode(scan, option->info, value)) return std::move(*fault);
    if (!value && !option->info.form.empty() && i + 1 < args.size() &&
        std::string_view(args[i + 1]).rfind("--", 0) != 0)
      value = args[++i];
    if (auto fault = ApplyOption(scan, *option, value)) return std::move(*fault);
  }
  if (scan.batch && !scan.steps_given && scan.parsed.other.empty()) {
    // A session ends at its last --at; a batch run of one runs to there.
    if (!scan.play_given)
      return Fault("--batch", std::nullopt,
                   "the number of steps is missing; give --steps N, or --play a session");
    // A batch run takes at least one step, as --steps does, and its record repeats it with
    // --steps.
    if (scan.lastAt < 1)
      return Fault("--batch", std::nullopt,
                   "the number of steps is missing; the session has no --at after step 0, so "
                   "give --steps N");
    scan.parsed.batch.steps = scan.lastAt;
  }
  // Without --every only the last step is an output, so the animation would be one frame.
  if (scan.animation_given && !scan.every_given && scan.parsed.other.empty()) {
    const int steps = scan.parsed.batch.steps;
    return Fault("--animation", scan.parsed.batch.animation,
                 "needs --every K, the steps from one frame to the next (without it the only "
                 "frame is the last step's); for about 10 s at 25 frames a second take the run's "
                 "steps / 250: --every " +
                     std::to_string(std::max(1, steps / 250)) + " for these " +
                     std::to_string(steps) + " steps");
  }
  if (scan.parsed.batch.force && !scan.batch && !scan.record_given)
    return Fault("--force", std::nullopt, "nothing to replace; give it with --batch or --record");
  if (scan.fps_given && !scan.animation_given && scan.parsed.other.empty())
    return Fault("--fps", std::to_string(scan.parsed.batch.fps),
                 "for an animation only; give --animation FILE too");
  return std::move(scan.parsed);
}

int LastStep(const Scenario& scenario) {
  int last = 0;
  for (const ScenarioAction& action : scenario.actions)
    if (const auto* at = std::get_if<AtStep>(&action)) last = at->step;
  return last;
}

int SlotsUsed(const Scenario& scenario) {
  std::array<bool, kMaxScenarioSlices> open{};
  int used = 0;
  for (const ScenarioAction& action : scenario.actions) {
    if (std::holds_alternative<Slice>(action)) {
      for (int k = 0; k < kMaxScenarioSlices; ++k)
        if (!open[k]) {
          open[k] = true;
          used = std::max(used, k + 1);
          break;
        }
    } else if (const auto* close = std::get_if<CloseSlice>(&action)) {
      if (close->slot >= 0 && close->slot < kMaxScenarioSlices) open[close->slot] = false;
    }
  }
  return used;
}

std::span<const OptionInfo> ProgramOptions() {
  static const std::array<OptionInfo, std::size(kOptions)> infos = MakeOptionInfos();
  return infos;
}

std::string QuotedValue(std::string_view value) {
  std::string text = "\"";
  for (const char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\n') {
      text += "\\n";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    } else {
      text += ch;
    }
  }
  return text + "\"";
}

UsageError UnknownArgument(std::string_view arg, bool positional) {
  if (positional || arg.size() < 2 || arg[0] != '-')
    return UsageError{
        "", std::string(arg),
        QuotedValue(arg).append(": unexpected argument; every option starts with --; see --help")};
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  std::optional<std::string_view> value;
  if (equals != std::string_view::npos) value = arg.substr(equals + 1);
  // One dash where two belong: "-steps" for "--steps".
  // Appended piece by piece, as in Fault.
  std::string twoDashes("-");
  twoDashes.append(name);
  if (name.size() > 2 && name[1] != '-' && OptionNamed(twoDashes))
    return Fault(
        name, value,
        std::string("unknown option; write options with two dashes, as ").append(twoDashes));
  return Fault(name, value, "unknown option");
}
