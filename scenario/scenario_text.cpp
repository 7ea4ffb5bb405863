// The options that give each action back: what a run record writes so that the run can be
// repeated.
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "scenario/scenario_args.h"
#include "scenario/scenario_values.h"
#include "sim/startup.h"
#include "slices/slice_text.h"

namespace {

// Diff at a bar position, written as the bar's step it is (0, 0.0001, 0.0025, 0.01): the bar's
// value rounded to the decimals of one step, which reads back as the same position.
std::string DiffusionText(int position) {
  const double step = DiffusionAtBarPosition(1, DiffusionBarMaximum);
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, DiffusionAtBarPosition(position, DiffusionBarMaximum),
                    std::chars_format::fixed, decimals)
          .ptr;
  std::string written(text, end);
  // Trailing zeros go, and the point with them when nothing follows it.
  if (written.find('.') != std::string::npos) {
    while (written.back() == '0') written.pop_back();
    if (written.back() == '.') written.pop_back();
  }
  return written;
}

std::string Cells(std::initializer_list<int> cells) {
  std::string text;
  for (const int c : cells) {
    if (!text.empty()) text.push_back(',');
    text.append(std::to_string(c));
  }
  return text;
}

// False for every type: a static_assert on it fails only where the template is instantiated.
template <typename>
constexpr bool kNoOptionsFor = false;

// Whether every cell lies on the grid, as --slice takes them.
bool OnGrid(std::initializer_list<int> cells) {
  for (const int c : cells)
    if (c < 0 || c > StartupCells) return false;
  return true;
}

}  // namespace

std::vector<std::string> JoinedIfDashed(const std::string& option, const std::string& value) {
  // As a separate argument, a value that starts with "--" would be read as the next option.
  if (value.rfind("--", 0) == 0) return {option + "=" + value};
  return {option, value};
}

std::vector<std::string> ScenarioActionArgs(const ScenarioAction& action) {
  return std::visit(
      [](const auto& a) -> std::vector<std::string> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, ChooseFlow>)
          return {"--flow", std::string(NameOfItem(kFlowNames, static_cast<int>(a.flow)))};
        else if constexpr (std::is_same_v<A, ChooseScheme>)
          return {"--scheme", std::string(NameOfItem(kSchemeNames, a.item))};
        else if constexpr (std::is_same_v<A, SetDiffusionPosition>)
          return {"--diffusion", DiffusionText(a.position)};
        else if constexpr (std::is_same_v<A, ChooseBlobSize>)
          return {"--blob-size", std::string(NameOfItem(kBlobSizeNames, a.item))};
        else if constexpr (std::is_same_v<A, SetBlobTemperature>)
          return {"--blob-temperature", ExactRealText(a.temperature)};
        else if constexpr (std::is_same_v<A, Deposit>)
          return {"--deposit", Cells({a.x, a.y})};
        else if constexpr (std::is_same_v<A, Slice>)
          return {OnGrid({a.x0, a.y0, a.x1, a.y1}) ? "--slice" : "--drawn-slice",
                  Cells({a.x0, a.y0, a.x1, a.y1})};
        else if constexpr (std::is_same_v<A, LoadField>)
          return JoinedIfDashed("--field", a.path);
        else if constexpr (std::is_same_v<A, PressPause>)
          return {"--paused"};
        else if constexpr (std::is_same_v<A, AtStep>)
          return {"--at", std::to_string(a.step)};
        else if constexpr (std::is_same_v<A, CloseSlice>)
          return {"--close-slice", std::to_string(a.slot)};
        else if constexpr (std::is_same_v<A, PauseRun>)
          return {"--pause"};
        else if constexpr (std::is_same_v<A, ResumeRun>)
          return {"--resume"};
        else
          // A kind of action with no branch above: the compiler names it here.
          static_assert(kNoOptionsFor<A>, "ScenarioActionArgs has no options for this action");
      },
      action);
}

std::string ScenarioActionText(const ScenarioAction& action) {
  std::string text;
  for (const std::string& arg : ScenarioActionArgs(action)) {
    if (!text.empty()) text.push_back(' ');
    text.append(arg);
  }
  return text;
}

std::vector<std::string> ScenarioArgs(const Scenario& scenario) {
  std::vector<std::string> args;
  for (const ScenarioAction& action : scenario.actions) {
    const std::vector<std::string> some = ScenarioActionArgs(action);
    args.insert(args.end(), some.begin(), some.end());
  }
  return args;
}
