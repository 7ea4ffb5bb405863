// Shared pieces of the window tests: the application object with a recording message seam,
// and a fixture that brings up a fresh main window for each test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>

#include "ui/Unit1.h"
#include "ui/application.h"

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

// The sink every window test's messages go to; set up by the test entry.
RecordingSink& Messages();

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages().messages.clear();
    form = CreateForm1();
  }
  void TearDown() override {
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }

  FieldState& S() { return *form->State; }

  // Lets the event loop run, timer ticks included, for about `ms` milliseconds.
  static void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  std::unique_ptr<TForm1> form;
};
