// What --play must give back for a session file, whatever its bytes: actions that the command
// line reads back as the same, one for each line that holds an option, or one fault in one line,
// at a line of the file that holds an option or of the file as a whole. Shared by the seeded
// random-damage test and the session file's fuzz target; plain C++, no test framework.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/repeat_command.h"
#include "cli/scenario_args.h"
#include "slices/slot_set.h"

namespace session_checks {

// The lines of `text` as the file's reader cuts them: at each '\n'.
inline std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A line as an option reads it: without a '\r' at its end and the blanks at its start. It holds
// an option unless it is empty or a comment.
inline std::string_view Trimmed(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}
inline bool HoldsAnOption(std::string_view line) {
  line = Trimmed(line);
  return !line.empty() && line.front() != '#';
}

// Whether `text` is UTF-8 with no NUL byte, decoded character by character: each a code point
// of the shortest form, no surrogate, none past U+10FFFF. Written apart from the reader's own
// check, which works by byte ranges, so that the two keep each other honest.
inline bool IsUtf8WithoutNul(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    if (lead == 0) return false;
    std::size_t more = 0;
    char32_t code = lead;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) {
        more = 1;
        code = lead & 0x1F;
      } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        code = lead & 0x0F;
      } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        code = lead & 0x07;
      } else {
        return false;
      }
    }
    if (text.size() - k <= more) return false;
    for (std::size_t m = 1; m <= more; ++m) {
      const auto next = static_cast<unsigned char>(text[k + m]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    k += more + 1;
  }
  return true;
}

// `text` quoted for a fault's report, its control bytes spelled out.
inline std::string Shown(std::string_view text) {
  return QuotedValue(text.substr(0, 600));
}
inline std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  return shown;
}

// What breaks the rules of a session in `scenario`, or "": steps of --at in order and at least
// 0, cells on the grid (or, for a drawn slice, within its reach), at most four slices open at
// once, each in the lowest free slot, and only open slots closed; and SlotsUsed and LastStep as
// so counted.
inline std::string RulesFault(const Scenario& scenario) {
  SlotSet open;
  int used = 0;
  int at = 0;
  for (const ScenarioAction& action : scenario.actions) {
    if (const auto* a = std::get_if<AtStep>(&action)) {
      if (a->step < at) return "--at " + std::to_string(a->step) + " after " + std::to_string(at);
      at = a->step;
    } else if (const auto* d = std::get_if<Deposit>(&action)) {
      if (!(d->x >= 0 && d->x <= 150 && d->y >= 0 && d->y <= 150))
        return "a deposit off the grid at " + std::to_string(d->x) + "," + std::to_string(d->y);
    } else if (const auto* s = std::get_if<Slice>(&action)) {
      for (const int c : {s->x0, s->y0, s->x1, s->y1})
        if (std::abs(c) > 100000) return "a slice's end at " + std::to_string(c);
      const int slot = open.TakeLowest();
      if (slot == SlotSet::None) return "a fifth slice open";
      used = std::max(used, slot + 1);
    } else if (const auto* c = std::get_if<CloseSlice>(&action)) {
      if (!open.Taken(c->slot)) return "slot " + std::to_string(c->slot) + " closed while not open";
      open.Free(c->slot);
    }
  }
  if (SlotsUsed(scenario) != used)
    return "SlotsUsed " + std::to_string(SlotsUsed(scenario)) + ", counted " + std::to_string(used);
  if (LastStep(scenario) != at)
    return "LastStep " + std::to_string(LastStep(scenario)) + ", counted " + std::to_string(at);
  return "";
}

// Whether `message` is one line of printable text, its values' control bytes spelled out.
inline bool OneLine(std::string_view message) {
  for (const char ch : message) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// What a usage message breaks of its form, or "": one line that ends in "; see --help", says
// "see --help" only there (outside the option and the value it names, which may say anything),
// and leaves the program's name for main to put in front.
inline std::string MessageFault(const UsageError& e) {
  const std::string_view message = e.message;
  if (!OneLine(message)) return "a message of more than one line: " + Shown(message);
  constexpr std::string_view kEnd = "; see --help";
  if (message.size() < kEnd.size() || message.substr(message.size() - kEnd.size()) != kEnd)
    return "a message that does not end in \"; see --help\": " + Shown(message);
  // The quoted value first, then the option quoted and as given; an empty one names nothing,
  // and its quotes alone ("") would match the front of a value that starts with a quote.
  std::string words(message);
  std::vector<std::string> named;
  if (!e.value.empty()) named.push_back(QuotedValue(e.value));
  if (!e.option.empty()) named.insert(named.end(), {QuotedValue(e.option), e.option});
  for (const std::string& piece : named)
    if (const std::size_t at = words.find(piece); at != std::string::npos)
      words.erase(at, piece.size());
  if (words.find("see --help") != words.size() - std::string_view("see --help").size())
    return "\"see --help\" twice in " + Shown(message);
  if (message.rfind("advection-diffusion: ", 0) == 0)
    return "the program's name in front of " + Shown(message);
  return "";
}

// What the arguments of `scenario`, written back as the command line's options, break when read
// again: they must give the same scenario, and nothing else.
inline std::string RereadFault(const Scenario& scenario) {
  const std::vector<std::string> again = ScenarioArgs(scenario);
  const auto reread = ParseScenarioArgs(again);
  if (const auto* e = std::get_if<UsageError>(&reread))
    return "written back as " + Shown(again) + "and refused: " + e->message;
  if (std::get<ParsedArgs>(reread).scenario != scenario)
    return "written back as " + Shown(again) + "and read as another scenario";
  if (!std::get<ParsedArgs>(reread).other.empty())
    return "written back as " + Shown(again) + "with arguments left over";
  return "";
}

enum class PlayOutcome { Accepted, LineFault, FileFault, NoSteps };

// What came of playing a session file, and what it broke of the above ("" when nothing).
struct PlayCheck {
  PlayOutcome outcome = PlayOutcome::Accepted;
  std::string fault;
};

// Plays the session file at `path`, which holds `text`, on the window's line (`batch` false) or
// a batch run's, and checks what comes back.
inline PlayCheck CheckPlayed(const std::string& path, const std::string& text, bool batch) {
  std::vector<std::string> args{"--play", path};
  if (batch) args.insert(args.begin(), "--batch");
  const auto result = ParseScenarioArgs(args);
  std::string_view body = text;
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.remove_prefix(3);
  const std::vector<std::string_view> lines = Lines(body);

  if (const auto* parsed = std::get_if<ParsedArgs>(&result)) {
    PlayCheck check{PlayOutcome::Accepted, ""};
    const Scenario& scenario = parsed->scenario;
    // One action for each line that holds an option.
    std::size_t options = 0;
    for (const std::string_view line : lines) options += HoldsAnOption(line) ? 1 : 0;
    if (scenario.actions.size() != options)
      check.fault = std::to_string(scenario.actions.size()) + " actions from " +
                    std::to_string(options) + " lines that hold an option";
    else if (!IsUtf8WithoutNul(text))
      check.fault = "a file that is not text accepted";
    else if (std::string rules = RulesFault(scenario); !rules.empty())
      check.fault = rules;
    else if (batch && parsed->batch.steps != LastStep(scenario))
      check.fault = "--steps " + std::to_string(parsed->batch.steps) + " for a session to step " +
                    std::to_string(LastStep(scenario));
    else if (batch && parsed->batch.steps < 1)
      check.fault = "a batch run of no steps";
    else
      check.fault = RereadFault(scenario);
    return check;
  }

  const UsageError& e = std::get<UsageError>(result);
  if (std::string form = MessageFault(e); !form.empty()) return {PlayOutcome::FileFault, form};

  const std::string where = path + ": line ";
  if (e.message.rfind(where, 0) == 0) {
    PlayCheck check{PlayOutcome::LineFault, ""};
    // A line that exists and holds an option, the option the fault names at its start.
    const std::size_t digits = e.message.find_first_not_of("0123456789", where.size());
    if (digits == where.size() || digits == std::string::npos ||
        e.message.compare(digits, 2, ": ") != 0) {
      check.fault = "no line number in " + e.message;
      return check;
    }
    const long number = std::stol(e.message.substr(where.size(), digits - where.size()));
    if (number < 1 || number > static_cast<long>(lines.size())) {
      check.fault = "a line that the file does not have: " + e.message;
      return check;
    }
    const std::string_view line = lines[static_cast<std::size_t>(number - 1)];
    if (!HoldsAnOption(line))
      check.fault = "a line that holds no option: " + e.message;
    else if (Trimmed(line).rfind(e.option, 0) != 0)
      check.fault = "an option that the line " + Shown(line) + " does not start with: " + e.message;
    return check;
  }
  if (batch && e.option == "--batch") {
    // A session with no --at after step 0: with --steps it is accepted, and its last step is 0.
    PlayCheck check{PlayOutcome::NoSteps, ""};
    if (e.message.find("the number of steps is missing") == std::string::npos) {
      check.fault = "a batch run refused for another reason than its steps: " + e.message;
      return check;
    }
    std::vector<std::string> withSteps = args;
    withSteps.insert(withSteps.end(), {"--steps", "1"});
    const auto again = ParseScenarioArgs(withSteps);
    if (const auto* refused = std::get_if<UsageError>(&again))
      check.fault = "refused with --steps too: " + refused->message;
    else if (LastStep(std::get<ParsedArgs>(again).scenario) != 0)
      check.fault = "a session with no steps that ends past step 0";
    return check;
  }
  // The file as a whole, which is not text.
  PlayCheck check{PlayOutcome::FileFault, ""};
  const std::string expected =
      "--play " + QuotedValue(path) +
      ": not a text file; a session file holds one option a line; see --help";
  if (e.option != "--play" || e.value != path || e.message != expected)
    check.fault = "refused as a whole with " + e.message;
  else if (IsUtf8WithoutNul(text))
    check.fault = "a text file refused as not text";
  return check;
}

}  // namespace session_checks
