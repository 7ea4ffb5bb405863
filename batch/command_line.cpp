#include "batch/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {

constexpr const char* kProgram = "advection-diffusion";

QStringList ToQt(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return list;
}

// Every option of the program, as --help lists them. The scenario parser reads their values;
// here they only make the help text and keep QCommandLineParser from calling them unknown.
void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Simulates a temperature field on the unit square carried by a flow and spread by "
      "diffusion.\n"
      "With no options it opens the window as it always starts. Scenario options act, in the "
      "order given, as the same actions in the window would right after it starts. With --batch "
      "it runs without a display and writes the field, its picture and the slices as files."));
  parser.addHelpOption();
  parser.addVersionOption();
  const struct {
    const char* name;
    const char* value;
    const char* description;
  } options[] = {
      {"flow", "name",
       "Choose the flow pattern: left-to-right, diag-down, explode, swirl, still, implode or "
       "wave."},
      {"scheme", "name", "Choose the scheme: upwind or lax-wendroff."},
      {"diffusion", "D", "Set the diffusion: 0 to 0.01 in steps of 0.0001."},
      {"blob-size", "size", "Choose the blob size: small, medium or large."},
      {"blob-temperature", "T", "Set the blob temperature: 0 to 1."},
      {"deposit", "X,Y",
       "Deposit a blob at column X, row Y (0 to 150), as a left click does. "
       "Repeatable."},
      {"slice", "X0,Y0,X1,Y1",
       "Open a slice from (X0, Y0) to (X1, Y1), as a right drag does. At most 4."},
      {"field", "file.csv",
       "Replace every cell of the field with the file's 151 lines of 151 comma-separated "
       "numbers."},
      {"paused", nullptr, "Window only: press Pause once."},
      {"batch", nullptr, "Run without a window; needs --steps."},
      {"steps", "N", "Batch only: take N steps (at least 1)."},
      {"every", "K",
       "Batch only: write outputs at step 0, every K steps and at step N (by "
       "default only at step N)."},
      {"output", "dir", "Batch only: the folder for the outputs (default: the current one)."},
      {"force", nullptr, "Batch only: replace files of the same names in the output folder."},
      {"quiet", nullptr, "Batch only: no progress line."},
  };
  for (const auto& o : options) {
    if (o.value)
      parser.addOption({QString::fromLatin1(o.name), QString::fromUtf8(o.description),
                        QString::fromLatin1(o.value)});
    else
      parser.addOption({QString::fromLatin1(o.name), QString::fromUtf8(o.description)});
  }
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
      return true;
  }
  return false;
}

// A POSIX shell reads `arg` back as it is.
std::string Quoted(const std::string& arg) {
  const bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./,=:+@%").find(c) != std::string_view::npos;
  });
  if (plain) return arg;
  std::string quoted = "'";
  for (const char c : arg) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(int argc, char** argv,
                                       const std::vector<std::string>& args) {
  if (!AsksForHelpOrVersion(args)) return std::nullopt;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));
  QCoreApplication::setApplicationVersion(QStringLiteral(ADS_VERSION));
  QCommandLineParser parser;
  AddOptions(parser);
  // Qt's own options and their values may stand anywhere; they are not this parser's business.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.parse(QStringList(QString::fromLatin1(kProgram)) + ToQt(args));
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  parser.showHelp(0);
}

std::optional<std::string> LeftoverError(const std::vector<std::string>& leftover) {
  if (leftover.empty()) return std::nullopt;
  QCommandLineParser parser;
  AddOptions(parser);
  // Qt's own options are single-dash words (-platform); read that way, they are named whole.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  if (!parser.parse(QStringList(QString::fromLatin1(kProgram)) + ToQt(leftover)))
    return UsageLine(parser.errorText().toStdString());
  const QStringList stray = parser.positionalArguments();
  const std::string first = stray.isEmpty() ? leftover.front() : stray.front().toStdString();
  return UsageLine("unexpected argument \"" + first + "\"");
}

std::optional<std::string> UnknownLongOption(const std::vector<std::string>& leftover) {
  // The options Qt's application objects read, which Qt also accepts with two dashes.
  static const std::vector<std::string_view> qtOptions = {"platform",
                                                          "platformpluginpath",
                                                          "platformtheme",
                                                          "plugin",
                                                          "qwindowgeometry",
                                                          "qwindowicon",
                                                          "qwindowtitle",
                                                          "reverse",
                                                          "session",
                                                          "display",
                                                          "geometry",
                                                          "name",
                                                          "title",
                                                          "visual",
                                                          "style",
                                                          "stylesheet",
                                                          "widgetcount",
                                                          "qmljsdebugger",
                                                          "testability",
                                                          "nograb",
                                                          "dograb",
                                                          "sync",
                                                          "fn",
                                                          "font",
                                                          "bg",
                                                          "background",
                                                          "fg",
                                                          "foreground",
                                                          "btn",
                                                          "button",
                                                          "ncols",
                                                          "cmap",
                                                          "im",
                                                          "inputstyle",
                                                          "noxim",
                                                          "dialogs",
                                                          "fontengine",
                                                          "darkmode"};
  for (const std::string& arg : leftover) {
    if (arg == "--") return std::nullopt;
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) continue;
    const std::string_view name = std::string_view(arg).substr(2, arg.find('=') - 2);
    if (std::find(qtOptions.begin(), qtOptions.end(), name) == qtOptions.end())
      return LeftoverError({arg});
  }
  return std::nullopt;
}

std::string UsageLine(const std::string& message) {
  std::string line = std::string(kProgram) + ": " + message;
  while (!line.empty() && (line.back() == '\n' || line.back() == '.')) line.pop_back();
  if (line.size() < 12 || line.compare(line.size() - 12, 12, "; see --help") != 0)
    line += "; see --help";
  return line;
}

std::string RepeatCommand(const ParsedArgs& args) {
  std::vector<std::string> words{kProgram, "--batch", "--steps", std::to_string(args.batch.steps)};
  if (args.batch.every > 0) {
    words.push_back("--every");
    words.push_back(std::to_string(args.batch.every));
  }
  if (!args.batch.output.empty()) {
    for (std::string& w : JoinedIfDashed("--output", args.batch.output))
      words.push_back(std::move(w));
  }
  if (args.batch.force) words.push_back("--force");
  if (args.batch.quiet) words.push_back("--quiet");
  for (const std::string& w : ScenarioArgs(args.scenario)) words.push_back(w);
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += Quoted(w);
  }
  return line;
}
