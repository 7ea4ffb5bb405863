// The options of the program as a table: each one's name, value form, where it may be given,
// its group and its help, from which the parser, --help and the manual page all read.
#pragma once

#include <span>
#include <string_view>

// Where an option may be given: anywhere, in the window's line only, or in a batch run's only.
enum class OptionMode { Any, WindowOnly, BatchOnly };
// What an option is about, as --help and the manual page group them: the scenario's actions,
// sessions (actions at a step, session files), and batch runs. Only scenario and session actions
// may stand in a session file.
enum class OptionGroup { Scenario, Session, Batch };

// One option of the program, as the parser reads it and as --help and the manual page show it.
struct OptionInfo {
  std::string_view name;  // with its "--"
  std::string_view form;  // its value as the usage writes it, or "" for an option with none
  OptionMode mode;
  OptionGroup group;
  std::string_view help;  // one sentence or two for --help
  bool inSessionFile;     // may stand in a file given to --play
};

// Every option this program reads from its command line, in the order --help lists them.
// --help and --version are Qt's and not among them.
std::span<const OptionInfo> ProgramOptions();
