// Shared pieces of the window tests: the application object with a recording message seam,
// and a fixture that brings up a fresh main window for each test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "tests/window_helpers.h"
#include "ui/Unit1.h"
#include "ui/application.h"

// The sink every window test's messages go to; set up by the test entry.
RecordingSink& Messages();

// Real message boxes, the application's own modal ones, instead of the recording seam while
// it lives. Whoever opens one must close it from a timer.
class RealMessageBoxes {
 public:
  RealMessageBoxes() { TApplication::Instance()->SetMessageSink(nullptr); }
  ~RealMessageBoxes() { TApplication::Instance()->SetMessageSink(&Messages()); }
  RealMessageBoxes(const RealMessageBoxes&) = delete;
  RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;
};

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

  std::unique_ptr<TForm1> form;
};
