// RepeatCommand and ShellWord: the command that repeats a batch run, each word as a POSIX shell
// reads it back.
#include "cli/repeat_command.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cli/program_line.h"

// Each action's arguments are appended in action order, so the result plays back in the same
// sequence.
std::vector<std::string> ScenarioArgs(const Scenario& scenario) {
  std::vector<std::string> args;
  for (const ScenarioAction& action : scenario.actions) {
    const std::vector<std::string> some = ScenarioActionArgs(action);
    args.insert(args.end(), some.begin(), some.end());
  }
  return args;
}

std::string ShellWord(std::string_view arg) {
  // An empty argument is not plain, so it becomes '', which a shell reads as one empty word.
  const bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./,=:+@%").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(arg);
  // Single quotes keep a line break as it is: the command would take two lines.
  if (HoldsControlByte(arg)) return DollarQuoted(arg);
  std::string quoted = "'";
  for (const char c : arg) {
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // is written, and the quoting is reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string RepeatCommand(const ParsedArgs& args) {
  // --steps is always written. The other batch options appear only when they were given: a
  // positive number, a non-empty file or a set flag.
  std::vector<std::string> words{kProgramName, "--batch", "--steps",
                                 std::to_string(args.batch.steps)};
  if (args.batch.every > 0) {
    words.push_back("--every");
    words.push_back(std::to_string(args.batch.every));
  }
  if (!args.batch.output.empty()) {
    for (std::string& w : JoinedIfDashed("--output", args.batch.output))
      words.push_back(std::move(w));
  }
  if (!args.batch.animation.empty()) {
    for (std::string& w : JoinedIfDashed("--animation", args.batch.animation))
      words.push_back(std::move(w));
  }
  // fps and scale share one rule: 0 means not given, so they are left out of the command.
  for (const auto& [option, value] :
       {std::pair{"--fps", args.batch.fps}, {"--scale", args.batch.scale}}) {
    if (value > 0) {
      words.push_back(option);
      words.push_back(std::to_string(value));
    }
  }
  if (args.batch.force) words.push_back("--force");
  if (args.batch.quiet) words.push_back("--quiet");
  for (const std::string& w : ScenarioArgs(args.scenario)) words.push_back(w);
  std::string line;
  // Every word, the program name included, goes through ShellWord, and single spaces separate the
  // words.
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += ShellWord(w);
  }
  return line;
}
