// The program's command line as a whole: --help and --version, the options the scenario
// parser does not take, and the command that repeats a batch run. Qt Core only, so that all of
// it works with no display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario_args.h"

// When `args` (the arguments after the program's name) ask for --help or --version, prints the
// answer on standard output and returns 0; otherwise nullopt. Needs no display.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const std::vector<std::string>& args);

// An option that Qt's application objects take off the command line, written with one dash or
// two. `takesValue`: the next argument is its value. `equalsForm`: "-name=value" is taken too.
struct QtOption {
  std::string_view name;
  bool takesValue;
  bool equalsForm;
};

// Every option Qt 6.4 and 6.8 take on Linux: QGuiApplication's, QApplication's and the xcb
// platform plugin's (the last only when the window opens on X11). A test checks each of them
// against the installed Qt, so that the list cannot drift from it unseen.
const std::vector<QtOption>& QtOptions();

// The usage error for the first argument of `leftover` (as ParseScenarioArgs passed them on,
// in order) that no option takes, or nullopt when there is none. With `qtOptions`, Qt's options
// and their values are passed over, so that the window's line can be checked before Qt starts
// and needs a display; without, every argument left is an error, as in a batch run or once Qt
// has taken its own.
std::optional<std::string> LeftoverError(const std::vector<std::string>& leftover, bool qtOptions);

// `message` as the program prints it: "advection-diffusion: " first.
std::string ProgramLine(const std::string& message);

// The command that repeats a batch run: the program, the batch options and the scenario's
// actions in their order, each argument quoted for a POSIX shell where it needs it (ShellWord:
// in $'...' when it holds a control byte, so that the command stays one line).
std::string RepeatCommand(const ParsedArgs& args);
