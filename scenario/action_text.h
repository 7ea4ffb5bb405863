// The options that give each action back, as a run record, a recording and a session file
// write them, and the $'...' form that keeps a value with a control byte on one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario_actions.h"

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

// ScenarioActionArgs joined by single spaces, as a run record shows it: "--flow swirl". Values
// are not quoted; a path with spaces needs quoting before it is given to a shell.
std::string ScenarioActionText(const ScenarioAction& action);
