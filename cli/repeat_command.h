// The command that repeats a run, as its run record begins: the program, the batch options and
// the scenario's actions, each word quoted for a POSIX shell where it needs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/scenario_args.h"

// A word that a POSIX shell reads back as `arg`: as it is when it holds only letters, digits and
// -_./,=:+@%, in single quotes otherwise, and in DollarQuoted's form when it holds a control
// byte, so that the command stays on one line (a shell that reads $'...', as bash does, is then
// needed).
std::string ShellWord(std::string_view arg);

// The arguments of every action of `scenario`, in order.
std::vector<std::string> ScenarioArgs(const Scenario& scenario);

// The command that repeats a batch run: the program, the batch options and the scenario's
// actions in their order, each argument quoted for a POSIX shell where it needs it (ShellWord:
// in $'...' when it holds a control byte, so that the command stays one line).
std::string RepeatCommand(const ParsedArgs& args);
