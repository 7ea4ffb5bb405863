// --help and --version, answered by Qt's command-line parser from the option table. Qt Core
// only, so that it works with no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

// When `args` (the arguments after the program's name) ask for --help or --version, prints the
// answer on standard output and returns 0; otherwise nullopt. Needs no display.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const std::vector<std::string>& args);
