// Where plain messages go: a modal box with one OK button in the program, something that
// records them in tests.
#pragma once

#include <QString>

class QWidget;

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(const QString& caption, const QString& text) = 0;
};

// A modal message box with one OK button. Its event loop keeps timers running behind it.
class MessageBoxSink : public MessageSink {
 public:
  void Show(const QString& caption, const QString& text) override;
};
