// ParseScenarioArgs: one pass over the arguments, each of ours checked as it comes and turned into
// an action or a batch setting, everything else passed on untouched.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenario/animation_format.h"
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

const std::string kDiffusionRule = "use a number from 0 to 0.01 in steps of 0.0001";
const std::string kCellRule = "whole numbers from 0 to " + std::to_string(StartupCells);

// The state of the scan: what was read so far.
struct Scan {
  ParsedArgs parsed;
  int slices = 0;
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
  if (!read) return "not " + std::to_string(count) + " whole numbers separated by ','; " + rule;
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

std::optional<std::string> ReadSlice(Scan& scan, std::string_view value) {
  if (scan.slices == kMaxScenarioSlices)
    return "a fifth slice; at most " + std::to_string(kMaxScenarioSlices) + " slices";
  std::vector<int> c;
  if (auto fault = ReadCells(value, 4, "X0,Y0,X1,Y1", c)) return fault;
  ++scan.slices;
  scan.Add(Slice{c[0], c[1], c[2], c[3]});
  return std::nullopt;
}

std::optional<std::string> ReadField(Scan& scan, std::string_view value) {
  if (value.empty()) return "an empty path; use the path of a field CSV file";
  scan.Add(LoadField{std::string(value)});
  return std::nullopt;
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

std::optional<std::string> ReadCount(std::string_view value, int& count) {
  const std::optional<int> n = WholeInt(value);
  if (!n) return "not a whole number; use a whole number of at least 1";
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
  if (!n) return "not a whole number; " + rule;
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

constexpr Option kOptions[] = {
    {{"--flow", "NAME", OptionMode::Any,
      "Choose the flow pattern: left-to-right, diag-down, explode, swirl, still, implode or "
      "wave."},
     ReadFlow},
    {{"--scheme", "upwind|lax-wendroff", OptionMode::Any,
      "Choose the scheme: upwind or lax-wendroff."},
     ReadScheme},
    {{"--diffusion", "D", OptionMode::Any, "Set the diffusion: 0 to 0.01 in steps of 0.0001."},
     ReadDiffusion},
    {{"--blob-size", "small|medium|large", OptionMode::Any,
      "Choose the blob size: small, medium or large."},
     ReadBlobSize},
    {{"--blob-temperature", "T", OptionMode::Any, "Set the blob temperature: 0 to 1."},
     ReadBlobTemperature},
    {{"--deposit", "X,Y", OptionMode::Any,
      "Deposit a blob at column X, row Y (0 to 150), as a left click does. Repeatable."},
     ReadDeposit},
    {{"--slice", "X0,Y0,X1,Y1", OptionMode::Any,
      "Open a slice from (X0, Y0) to (X1, Y1), as a right drag does. At most 4."},
     ReadSlice},
    {{"--field", "FILE", OptionMode::Any,
      "Replace every cell of the field with the file's 151 lines of 151 comma-separated "
      "numbers."},
     ReadField},
    {{"--paused", "", OptionMode::WindowOnly, "Window only: press Pause once."}, ReadPaused},
    {{"--batch", "", OptionMode::BatchOnly, "Run without a window; needs --steps."}, ReadBatch},
    {{"--steps", "N", OptionMode::BatchOnly, "Batch only: take N steps (at least 1)."}, ReadSteps},
    {{"--every", "K", OptionMode::BatchOnly,
      "Batch only: write outputs at step 0, every K steps and at step N (by default only at "
      "step N)."},
     ReadEvery},
    {{"--output", "DIR", OptionMode::BatchOnly,
      "Batch only: the folder for the outputs (default: the current one)."},
     ReadOutput},
    {{"--force", "", OptionMode::BatchOnly,
      "Batch only: replace files of the same names in the output folder, and remove the files "
      "of the earlier run its run.csv lists."},
     ReadForce},
    {{"--quiet", "", OptionMode::BatchOnly, "Batch only: no progress line."}, ReadQuiet},
    {{"--animation", "FILE", OptionMode::BatchOnly,
      "Batch only: write the pictures of the output steps as an animation, one frame each, "
      "through ffmpeg; the format by the extension: .mp4 (H.264), .webm (VP9), .gif or .mkv "
      "(FFV1, lossless). Alone it writes the animation and run.csv only; with --output the "
      "field, picture and slice files too."},
     ReadAnimation},
    {{"--fps", "F", OptionMode::BatchOnly,
      "Batch only: the animation's frames per second, 1 to 120 (default 25)."},
     ReadFps},
    {{"--scale", "S", OptionMode::BatchOnly,
      "Batch only: draw each cell as S x S pixels, 1 to 8, in the PNG outputs and the "
      "animation (default 1 for the PNGs, 4 for the animation)."},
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
  std::string message(option);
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

}  // namespace

std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args) {
  Scan scan;
  const bool batch = HasBatch(args);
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

    const OptionInfo& info = option->info;
    if (info.mode == OptionMode::WindowOnly && batch)
      return Fault(info.name, value, "for the window only; not with --batch");
    if (info.mode == OptionMode::BatchOnly && !batch)
      return Fault(info.name, value, "for a batch run only; give --batch too");
    if (info.form.empty()) {
      if (value) return Fault(info.name, value, "takes no value");
    } else if (!value) {
      if (i + 1 == args.size() || std::string_view(args[i + 1]).rfind("--", 0) == 0)
        return Fault(
            info.name, std::nullopt,
            "a value is missing; write " + std::string(info.name) + " " + std::string(info.form));
      value = args[++i];
    }
    if (auto fault = option->read(scan, value.value_or(""))) return Fault(info.name, value, *fault);
  }
  if (batch && !scan.steps_given && scan.parsed.other.empty())
    return Fault("--batch", std::nullopt, "the number of steps is missing; give --steps N");
  if (scan.fps_given && !scan.animation_given && scan.parsed.other.empty())
    return Fault("--fps", std::to_string(scan.parsed.batch.fps),
                 "for an animation only; give --animation FILE too");
  return std::move(scan.parsed);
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
