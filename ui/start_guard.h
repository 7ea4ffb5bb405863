// Guards the creation of the application object. When Qt cannot reach a window system (no
// display, or one that does not answer), it reports a fatal error and aborts the process. While
// a guard is active, such a failure instead prints one line that names the problem and what to
// do, and ends the program with exit status 1. Qt's other messages of that time are held back
// and passed on when the guard is done.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class StartGuard {
 public:
  explicit StartGuard(const char* programName);
  ~StartGuard();
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;

  // The application object exists: Qt's messages go their usual way again, held ones first.
  void Done();

  // The line printed when no window system can be reached, given what Qt said about it.
  static QString FailureLine(const QString& program, const QString& qtMessages,
                             const QString& display);

 private:
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

  struct Held {
    QtMsgType type;
    QString text;
  };
  QString program_;
  std::vector<Held> held_;
  QtMessageHandler previous_ = nullptr;
  bool active_ = false;
};
