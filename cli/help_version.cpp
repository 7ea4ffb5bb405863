// AnswerHelpOrVersion: --help and --version through Qt's parser, built from the option table.
#include "cli/help_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "cli/option_table.h"
#include "cli/program_line.h"

namespace {

// Converts each argument with QString::fromStdString, which reads it as UTF-8, so that Qt's parser
// can take the list.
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
    // Qt's parser adds the dashes itself, so the name drops its first two characters: "--flow"
    // becomes "flow". This holds only while every name in the table starts with "--".
    const QString name = QString::fromLatin1(o.name.substr(2).data(), o.name.size() - 2);
    const QString help = QString::fromUtf8(o.help.data(), o.help.size());
    // An empty form makes the option a flag. Otherwise the three-argument form tells Qt the option
    // takes a value, and --help shows that value by the form, e.g. "NAME" for --flow.
    if (o.form.empty())
      parser.addOption({name, help});
    else
      parser.addOption({name, help, QString::fromLatin1(o.form.data(), o.form.size())});
  }
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // A "--" ends the options, so a "--help" written after it is an ordinary argument and is not
    // answered here.
    if (a == "--") return false;
    if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
      return true;
  }
  return false;
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(int argc, char** argv,
                                       const std::vector<std::string>& args) {
  // Returning before any Qt object exists leaves every other command line to the program's own
  // parser.
  if (!AsksForHelpOrVersion(args)) return std::nullopt;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
  QCoreApplication::setApplicationVersion(QStringLiteral(ADS_VERSION));
  QCommandLineParser parser;
  AddOptions(parser);
  // Qt's own options and their values may stand anywhere; they are not this parser's business.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Qt's parser expects the program's name first. parse(), unlike process(), neither prints errors
  // nor exits on options it does not know, so other options on the line never stop the answer.
  parser.parse(QStringList(QString::fromLatin1(kProgramName)) + ToQt(args));
  // showVersion() prints the version and ends the process. The help below is reached only when a
  // help option was given.
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  // showHelp(0) prints the help and exits with status 0, so control never comes back to the caller
  // from here.
  parser.showHelp(0);
}
