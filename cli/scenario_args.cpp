// ParseScenarioArgs: one pass over the arguments, each of ours checked as it comes and turned into
// an action or a batch setting, everything else passed on untouched.
#include "cli/scenario_args.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/option_scan.h"

namespace parser {

namespace {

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

// Whether the option may stand on this line at all.
std::optional<UsageError> CheckMode(const Scan& scan, const OptionInfo& info,
                                    std::optional<std::string_view> value) {
  // A run without a window refuses a window's option as a batch run does, in the same words.
  if (info.mode == OptionMode::WindowOnly && (scan.batch || scan.windowless))
    return Fault(*scan.wording, info.name, value, "for the window only; not with --batch");
  if (info.mode == OptionMode::BatchOnly && !scan.batch)
    return Fault(*scan.wording, info.name, value, "for a batch run only; give --batch too");
  return std::nullopt;
}

std::optional<UsageError> ApplyOption(Scan& scan, const Option& option,
                                      std::optional<std::string_view> value) {
  const OptionInfo& info = option.info;
  if (auto fault = CheckMode(scan, info, value)) return fault;
  if (info.form.empty() && value) return Fault(*scan.wording, info.name, value, "takes no value");
  if (!info.form.empty() && !value)
    return Fault(
        *scan.wording, info.name, std::nullopt,
        "a value is missing; write " + std::string(info.name) + " " + std::string(info.form));
  if (auto fault = option.read(scan, value.value_or(""))) {
    // A line of a session file names its own fault, with the file and the line in front.
    if (scan.lineFault) return std::exchange(scan.lineFault, std::nullopt);
    return Fault(*scan.wording, info.name, value, *fault);
  }
  return std::nullopt;
}

}  // namespace parser

std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args) {
  return ParseScenarioArgs(args, SlotSet());
}

std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args,
                                                       const SlotSet& open) {
  ParseContext context;
  context.open = open;
  return ParseScenarioArgs(args, context);
}

std::variant<ParsedArgs, UsageError> ParseScenarioArgs(const std::vector<std::string>& args,
                                                       const ParseContext& context) {
  using namespace parser;
  Scan scan;
  scan.open = context.open;
  scan.windowless = context.windowless;
  scan.wording = context.wording;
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
      return Fault(*scan.wording, "--batch", std::nullopt,
                   "the number of steps is missing; give --steps N, or --play a session");
    // A batch run takes at least one step, as --steps does, and its record repeats it with
    // --steps.
    if (scan.lastAt < 1)
      return Fault(*scan.wording, "--batch", std::nullopt,
                   "the number of steps is missing; the session has no --at after step 0, so "
                   "give --steps N");
    scan.parsed.batch.steps = scan.lastAt;
  }
  // Without --every only the last step is an output, so the animation would be one frame.
  if (scan.animation_given && !scan.every_given && scan.parsed.other.empty()) {
    const int steps = scan.parsed.batch.steps;
    return Fault(*scan.wording, "--animation", scan.parsed.batch.animation,
                 "needs --every K, the steps from one frame to the next (without it the only "
                 "frame is the last step's); for about 10 s at 25 frames a second take the run's "
                 "steps / 250: --every " +
                     std::to_string(std::max(1, steps / 250)) + " for these " +
                     std::to_string(steps) + " steps");
  }
  if (scan.parsed.batch.force && !scan.batch && !scan.record_given)
    return Fault(*scan.wording, "--force", std::nullopt,
                 "nothing to replace; give it with --batch or --record");
  if (scan.fps_given && !scan.animation_given && scan.parsed.other.empty())
    return Fault(*scan.wording, "--fps", std::to_string(scan.parsed.batch.fps),
                 "for an animation only; give --animation FILE too");
  return std::move(scan.parsed);
}
