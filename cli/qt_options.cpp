// Qt's own options, as the window's command line passes them over, and the faults of what no
// option took.
#include "cli/qt_options.h"

#include "cli/scenario_args.h"

const std::vector<QtOption>& QtOptions() {
  // Built once, on the first call, and shared by every later call. Each entry gives name,
  // takesValue and equalsForm in that order, so {"style", true, true} takes its value from the
  // next argument or after '='.
  static const std::vector<QtOption> options = {
      // QGuiApplication
      {"platform", true, false},
      {"platformpluginpath", true, false},
      {"platformtheme", true, false},
      {"plugin", true, false},
      {"qwindowgeometry", true, false},
      {"qwindowicon", true, false},
      {"qwindowtitle", true, false},
      {"session", true, false},
      {"reverse", false, false},
      // QApplication
      {"style", true, true},
      {"stylesheet", true, true},
      {"qmljsdebugger", true, true},
      {"widgetcount", false, false},
      {"testability", false, false},
      // The xcb platform plugin
      {"display", true, false},
      {"geometry", true, false},
      {"title", true, false},
      {"icon", true, false},
      {"name", true, false},
      {"visual", true, false},
      {"nograb", false, false},
      {"dograb", false, false},
  };
  return options;
}

namespace {

// A linear search that returns the first entry whose name matches exactly, or nullptr when no
// entry matches.
const QtOption* QtOptionNamed(std::string_view name) {
  for (const QtOption& o : QtOptions())
    if (o.name == name) return &o;
  return nullptr;
}

}  // namespace

std::optional<std::string> LeftoverError(const std::vector<std::string>& leftover, bool qtOptions) {
  for (std::size_t i = 0; i < leftover.size(); ++i) {
    const std::string_view arg = leftover[i];
    // Only the argument right after "--" is reported, as positional. A "--" that ends the list is
    // no fault.
    if (arg == "--") {
      if (i + 1 == leftover.size()) return std::nullopt;
      return UnknownArgument(leftover[i + 1], true).message;
    }
    if (arg.size() < 2 || arg[0] != '-') return UnknownArgument(arg, true).message;
    if (qtOptions) {
      // One or two dashes are stripped, then the name is cut at '='. "-platform xcb" skips "xcb"
      // as its value. "-style=fusion" is accepted, since style has equalsForm. "-platform=xcb"
      // falls through to unknown option.
      std::string_view name = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
      const std::size_t equals = name.find('=');
      const QtOption* option = QtOptionNamed(name.substr(0, equals));
      if (option && (equals == std::string_view::npos || option->equalsForm)) {
        // When the option is the last argument, i moves past the end and the loop ends without a
        // fault.
        if (option->takesValue && equals == std::string_view::npos) ++i;
        continue;
      }
    }
    return UnknownArgument(arg, false).message;
  }
  return std::nullopt;
}
