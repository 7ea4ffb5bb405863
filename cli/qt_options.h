// Qt's own options, which its application objects take off the window's command line, and the
// check of the arguments the scenario parser passed on. Plain C++: the list is checked against
// the installed Qt by a test, and the check runs before Qt starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
