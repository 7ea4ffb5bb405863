// The options that give each action back: what a run record writes so that the run can be
// repeated, and what a recording writes; the $'...' quoting that keeps either on one line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "chars/real_chars.h"
#include "scenario/action_text.h"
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
  const auto end = RealToCharsFixed(text, text + sizeof text,
                                    DiffusionAtBarPosition(position, DiffusionBarMaximum), decimals)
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
// Clang 14 counts a use in a discarded branch as none.
template <typename>
[[maybe_unused]] constexpr bool kNoOptionsFor = false;

// Whether every cell lies on the grid, as --slice takes them.
bool OnGrid(std::initializer_list<int> cells) {
  for (const int c : cells)
    if (c < 0 || c > StartupCells) return false;
  return true;
}

// The value of a hex digit, either case; -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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

std::string SessionLine(const ScenarioAction& action) {
  if (const auto* load = std::get_if<LoadField>(&action)) {
    const std::string& path = load->path;
    const bool blankEnd = !path.empty() && (path.front() == ' ' || path.front() == '\t' ||
                                            path.back() == ' ' || path.back() == '\t');
    // Read as it is, such a path would lose its blanks, break the line or be read as escapes.
    if (HoldsControlByte(path) || blankEnd || path.rfind("$'", 0) == 0)
      return "--field " + DollarQuoted(path);
  }
  return ScenarioActionText(action);
}

bool HoldsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b < 0x20 || b == 0x7F;
  });
}

std::string DollarQuoted(std::string_view text) {
  std::string quoted = "$'";
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '\'') {
      quoted.push_back('\\');
      quoted.push_back(ch);
    } else if (ch == '\n') {
      quoted += "\\n";
    } else if (ch == '\t') {
      quoted += "\\t";
    } else if (ch == '\r') {
      quoted += "\\r";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      quoted += hex;
    } else {
      quoted.push_back(ch);
    }
  }
  return quoted + "'";
}

std::optional<std::string> ReadDollarQuoted(std::string_view text, std::string& fault) {
  const std::string rule = "write $'...' with the escapes \\n, \\t, \\r, \\\\, \\' and \\xHH";
  if (text.size() < 3 || text.rfind("$'", 0) != 0 || text.back() != '\'') {
    fault = "no closing quote; " + rule;
    return std::nullopt;
  }
  const std::string_view inside = text.substr(2, text.size() - 3);
  std::string value;
  for (std::size_t k = 0; k < inside.size(); ++k) {
    const char ch = inside[k];
    if (ch == '\'') {
      fault = "a quote before the end; " + rule;
      return std::nullopt;
    }
    if (ch != '\\') {
      value.push_back(ch);
      continue;
    }
    const char next = k + 1 < inside.size() ? inside[k + 1] : '\0';
    k += 1;
    switch (next) {
      case 'n':
        value.push_back('\n');
        continue;
      case 't':
        value.push_back('\t');
        continue;
      case 'r':
        value.push_back('\r');
        continue;
      case '\\':
      case '\'':
        value.push_back(next);
        continue;
      case 'x':
        if (k + 2 < inside.size() && HexDigit(inside[k + 1]) >= 0 && HexDigit(inside[k + 2]) >= 0) {
          const int byte = HexDigit(inside[k + 1]) * 16 + HexDigit(inside[k + 2]);
          if (byte == 0) {
            fault = "\\x00, a NUL byte, which no path holds; " + rule;
            return std::nullopt;
          }
          value.push_back(static_cast<char>(byte));
          k += 2;
          continue;
        }
        break;
      default:
        break;
    }
    fault = "an escape other than those it knows; " + rule;
    return std::nullopt;
  }
  return value;
}
