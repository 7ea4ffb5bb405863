// GoogleTest entry for the window tests: one application object for the whole run, its
// messages recorded instead of shown. Test discovery only lists the tests, so it needs no
// application and no display.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui_test_support.h"

RecordingSink& Messages() {
  static RecordingSink sink;
  return sink;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Advection Diffusion Program"));
  app.SetMessageSink(&Messages());
  const int result = RUN_ALL_TESTS();
  app.SetMessageSink(nullptr);
  return result;
}
