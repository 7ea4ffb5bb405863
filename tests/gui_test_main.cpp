// GoogleTest entry for tests that need a Qt GUI application object (pictures, painters). Test
// discovery only lists the tests, so it needs no application and no display.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QGuiApplication> app;
  if (!::testing::GTEST_FLAG(list_tests)) app = std::make_unique<QGuiApplication>(argc, argv);
  return RUN_ALL_TESTS();
}
