// The program's command line as a whole: --help and --version, the options the scenario
// parser does not take, and the command that repeats a batch run. Qt Core only, so that all of
// it works with no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario_args.h"

// When `args` (the arguments after the program's name) ask for --help or --version, prints the
// answer on standard output and returns 0; otherwise nullopt. Needs no display.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const std::vector<std::string>& args);

// The one-line usage error for arguments that no option of this program took (`leftover`, in
// order), or nullopt when there are none. Reads them with QCommandLineParser, so an unknown
// option and a stray argument are told apart.
std::optional<std::string> LeftoverError(const std::vector<std::string>& leftover);

// For the window, before Qt starts: the usage error for the first argument of `leftover` that
// is written as a long option ("--name") and is neither this program's nor one of Qt's own, or
// nullopt. Qt's options and anything else wait for LeftoverError once Qt has taken its own.
std::optional<std::string> UnknownLongOption(const std::vector<std::string>& leftover);

// The usage error line for a scenario's fault, as it is printed.
std::string UsageLine(const std::string& message);

// The command that repeats a batch run: the program, the batch options and the scenario's
// actions in their order, each argument quoted for a POSIX shell where it needs it.
std::string RepeatCommand(const ParsedArgs& args);
