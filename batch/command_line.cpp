// The command line as a whole: --help and --version through Qt's parser, Qt's own options, the
// faults of what no option took, and the text that repeats a batch run.
#include "batch/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

namespace {

// The name Qt's parser shows in --help, the prefix of every ProgramLine message and the first word
// of a repeated command.
constexpr const char* kProgram = "advection-diffusion";

QStringList ToQt(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return list;
}

// Every option of the program, from the parser's own table, as --help lists them.
void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Simulates a temperature field on the unit square carried by a flow and spread by "
      "diffusion.\n"
      "With no options it opens the window as it always starts. Scenario options act, in the "
      "order given, as the same actions in the window would right after it starts. With --batch "
      "it runs without a display and writes the field, its picture and the slices as files; "
      "with --animation, the pictures as an animation."));
  parser.addHelpOption();
  parser.addVersionOption();
  for (const OptionInfo& o : ProgramOptions()) {
    // Qt's parser writes the dashes itself, so the table's leading two are cut off: "--steps" is
    // added as "steps".
    const QString name = QString::fromLatin1(o.name.substr(2).data(), o.name.size() - 2);
    const QString help = QString::fromUtf8(o.help.data(), o.help.size());
    // An option with no form is a flag; one with a form takes a value, and --help shows the form
    // as that value's name.
    if (o.form.empty())
      parser.addOption({name, help});
    else
      parser.addOption({name, help, QString::fromLatin1(o.form.data(), o.form.size())});
  }
}

// Scanning stops at "--", since what follows it is no option: "-- --help" asks for neither.
bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
      return true;
  }
  return false;
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(int argc, char** argv,
                                       const std::vector<std::string>& args) {
  // The QCoreApplication is built only when help or version is asked for, so an ordinary run never
  // starts Qt here.
  if (!AsksForHelpOrVersion(args)) return std::nullopt;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));
  QCoreApplication::setApplicationVersion(QStringLiteral(ADS_VERSION));
  QCommandLineParser parser;
  AddOptions(parser);
  // Qt's own options and their values may stand anywhere; they are not this parser's business.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Qt's parser takes the first entry as the program's name, so kProgram is put before the
  // arguments.
  parser.parse(QStringList(QString::fromLatin1(kProgram)) + ToQt(args));
  // showVersion and showHelp print and then end the process, so neither call returns; showHelp
  // ends it with status 0.
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  parser.showHelp(0);
}

const std::vector<QtOption>& QtOptions() {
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

const QtOption* QtOptionNamed(std::string_view name) {
  for (const QtOption& o : QtOptions())
    if (o.name == name) return &o;
  return nullptr;
}

}  // namespace

std::optional<std::string> LeftoverError(const std::vector<std::string>& leftover, bool qtOptions) {
  // Only the first argument that no option takes is reported; after "--" the next argument is the
  // one named, and a "--" with nothing after it is no fault.
  for (std::size_t i = 0; i < leftover.size(); ++i) {
    const std::string_view arg = leftover[i];
    if (arg == "--") {
      if (i + 1 == leftover.size()) return std::nullopt;
      return UnknownArgument(leftover[i + 1], true).message;
    }
    if (arg.size() < 2 || arg[0] != '-') return UnknownArgument(arg, true).message;
    if (qtOptions) {
      // One dash or two are taken off and any "=value" split off: "-style=fusion" names "style".
      std::string_view name = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
      const std::size_t equals = name.find('=');
      const QtOption* option = QtOptionNamed(name.substr(0, equals));
      // A name followed by "=" counts only for an option that takes that form, so "-display=:0" is
      // an error while "-style=fusion" is passed over.
      if (option && (equals == std::string_view::npos || option->equalsForm)) {
        // A value given as the next argument is skipped along with its option: in "-platform
        // offscreen" both words are passed over.
        if (option->takesValue && equals == std::string_view::npos) ++i;
        continue;
      }
    }
    return UnknownArgument(arg, false).message;
  }
  return std::nullopt;
}

std::string ProgramLine(const std::string& message) {
  return std::string(kProgram) + ": " + message;
}

std::string RepeatCommand(const ParsedArgs& args) {
  // Steps are always written; every, fps and scale only when above 0, and the output and animation
  // paths only when not empty, so a value left at its default is left out.
  std::vector<std::string> words{kProgram, "--batch", "--steps", std::to_string(args.batch.steps)};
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
  for (const auto& [option, value] :
       {std::pair{"--fps", args.batch.fps}, {"--scale", args.batch.scale}}) {
    if (value > 0) {
      words.push_back(option);
      words.push_back(std::to_string(value));
    }
  }
  if (args.batch.force) words.push_back("--force");
  if (args.batch.quiet) words.push_back("--quiet");
  // The scenario's actions come last, after every batch option, in the order they were given.
  for (const std::string& w : ScenarioArgs(args.scenario)) words.push_back(w);
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += ShellWord(w);
  }
  return line;
}
