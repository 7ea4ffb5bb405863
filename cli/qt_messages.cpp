// The handler that gives Qt's messages the program's name in front of each line.
#include "cli/qt_messages.h"

#include <QStringList>
#include <cstdio>

#include "cli/program_line.h"

namespace {

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // QT_MESSAGE_PATTERN, where it is set, still shapes the message itself.
  const QString line = ProgramQtMessage(qFormatLogMessage(type, context, text));
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  // A fatal message ends the program after this returns, as it always does.
}

}  // namespace

QString ProgramQtMessage(const QString& text) {
  const QString prefix = QString::fromStdString(ProgramLine(""));
  QString body = text;
  while (body.endsWith(QLatin1Char('\n'))) body.chop(1);
  QString out;
  for (const QString& line : body.split(QLatin1Char('\n'))) {
    if (!out.isEmpty()) out += QLatin1Char('\n');
    out += prefix + line;
  }
  return out;
}

void PrefixQtMessages() {
  qInstallMessageHandler(&Handler);
}
