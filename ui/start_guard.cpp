// StartGuard: Qt's fatal errors while the application object is created turned into one line
// and exit status 1, with Qt's other messages of that time held back.
#include "ui/start_guard.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {
StartGuard* activeGuard = nullptr;
}

StartGuard::StartGuard(const char* programName)
    : program_(QFileInfo(QString::fromLocal8Bit(programName ? programName : "")).fileName()) {
  if (program_.isEmpty()) program_ = QStringLiteral("advection-diffusion");
  activeGuard = this;
  active_ = true;
  previous_ = qInstallMessageHandler(&StartGuard::Handler);
}

StartGuard::~StartGuard() {
  Done();
}

void StartGuard::Done() {
  if (!active_) return;
  active_ = false;
  qInstallMessageHandler(previous_);
  activeGuard = nullptr;
  for (const Held& message : held_) {
    QMessageLogContext context;
    qt_message_output(message.type, context, message.text);
  }
  held_.clear();
}

QString StartGuard::FailureLine(const QString& program, const QString& qtMessages,
                                const QString& display) {
  const QString advice = QStringLiteral(
      "it needs a desktop session; to run it without a screen, set QT_QPA_PLATFORM=offscreen");
  if (qtMessages.contains(QStringLiteral("could not connect to display"), Qt::CaseInsensitive)) {
    const QString which = display.isEmpty()
                              ? QStringLiteral("no display is set (DISPLAY is empty)")
                              : QStringLiteral("cannot connect to display \"%1\"").arg(display);
    return QStringLiteral("%1: %2; %3").arg(program, which, advice);
  }
  return QStringLiteral("%1: cannot start the window system's platform plugin; %2")
      .arg(program, advice);
}

void StartGuard::Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  StartGuard* guard = activeGuard;
  if (guard == nullptr) return;
  if (type != QtFatalMsg) {
    guard->held_.push_back({type, text});
    return;
  }
  // Qt would abort after this returns: say what is wrong in one line and end cleanly instead.
  QString said;
  for (const Held& message : guard->held_) said += message.text + QLatin1Char('\n');
  said += text;
  const QString line = FailureLine(guard->program_, said, qEnvironmentVariable("DISPLAY"));
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}
