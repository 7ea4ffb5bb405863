// Checks one of the Qt options the program passes over before Qt starts against the installed
// Qt: `qt_option_probe K FORM` makes an application object from a command line holding option K
// of QtOptions() written in FORM ("one-dash", "two-dashes" or "equals"), with a value where it
// takes one, and then the word "tail". Qt must take the option and its value and leave "tail".
// `qt_option_probe count` prints how many options there are. Exit status 0 when Qt took it.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/program_line.h"
#include "cli/qt_options.h"
#include "cli/repeat_command.h"

int main(int argc, char** argv) {
  const std::vector<QtOption>& options = QtOptions();
  if (argc == 2 && std::strcmp(argv[1], "count") == 0) {
    std::printf("%zu\n", options.size());
    return 0;
  }
  if (argc != 3) return 2;
  const QtOption& option = options.at(std::stoul(argv[1]));
  const std::string form = argv[2];
  const std::string name(option.name);
  // Values Qt accepts without complaint; the platform is the one the test runs on.
  const std::string value = name == "platform"  ? "xcb"
                            : name == "display" ? std::string(std::getenv("DISPLAY"))
                            : name == "style"   ? "Fusion"
                                                : "x";
  std::vector<std::string> words = {argv[0]};
  if (form == "equals") {
    if (!option.equalsForm) return 0;
    words.push_back("-" + name + "=" + value);
  } else {
    words.push_back((form == "two-dashes" ? "--" : "-") + name);
    if (option.takesValue) words.push_back(value);
  }
  words.push_back("tail");
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  QApplication app(count, args.data());
  const QStringList left = QCoreApplication::arguments().mid(1);
  if (left == QStringList{QStringLiteral("tail")}) return 0;
  std::printf("%s (%s): Qt left %s\n", name.c_str(), form.c_str(),
              left.join(QLatin1Char(' ')).toLocal8Bit().constData());
  return 1;
}
