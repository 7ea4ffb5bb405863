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
#ifdef ADS_TEST_LOCALE
  // Before the application object exists, which reads the system locale from it.
  qputenv("LC_ALL", ADS_TEST_LOCALE);
#endif
  TApplication app(argc, argv);
  app.SetTitle(QString::fromUtf8(ApplicationTitle));
  app.SetMessageSink(&Messages());
  const int result = RUN_ALL_TESTS();
  app.SetMessageSink(nullptr);
  return result;
}
