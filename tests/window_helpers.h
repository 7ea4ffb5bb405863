// Pieces that the window tests and the window benchmarks share, without GoogleTest: a message
// sink that records what it is given, and an event pump.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <vector>

#include "ui/message_sink.h"

struct RecordedMessage {
  QString caption;
  QString text;
};

class RecordingSink : public MessageSink {
 public:
  void Show(const QString& caption, const QString& text) override {
    messages.push_back({caption, text});
  }
  std::vector<RecordedMessage> messages;
};

// Lets the event loop run, timer ticks included, for about `ms` milliseconds, and at least once.
inline void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  } while (t.elapsed() < ms);
}
