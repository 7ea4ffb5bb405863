// A field file read from the disk: the path's faults that come before any parsing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/field_csv_fixture.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed with everything in it afterwards.
class FieldCsvFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("field_csv_" + std::string(test->name()) + "_" +
                                             std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(FieldCsvFile, ReadsAFieldItWrote) {
  const auto field = SeededField(151, 151, 3);
  const std::string path = Write("field.csv", FieldCsvText(*field));
  std::vector<double> values;
  const auto error = ReadFieldCsvFile(path, 151, 151, values);
  ASSERT_FALSE(error) << FieldCsvMessage(path, *error);
  EXPECT_EQ(Bits(values), Bits(UsedTemp(*field)));
}

TEST_F(FieldCsvFile, RefusesWhatCannotBeReadOrIsEmpty) {
  const std::string empty = Write("empty.csv", "");
  const std::string pipe = (dir_ / "pipe.csv").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* message;
  } cases[] = {{(dir_ / "absent.csv").string(), ": cannot be read (No such file or directory)"},
               {dir_.string(), ": cannot be read (Is a directory)"},
               // Refused before they are opened: a named pipe with no writer would wait.
               {pipe, "pipe.csv: cannot be read (a named pipe, not a regular file)"},
               {"/dev/null", "/dev/null: cannot be read (a character device, not a regular file)"},
               {empty, "empty.csv: the file is empty"}};
  for (const auto& c : cases) {
    std::vector<double> values = {42.0};
    const auto error = ReadFieldCsvFile(c.path, 151, 151, values);
    ASSERT_TRUE(error) << c.path;
    EXPECT_EQ(error->line, 0);
    EXPECT_EQ(error->column, 0);
    const std::string message = FieldCsvMessage(c.path, *error);
    EXPECT_EQ(message.rfind(c.path, 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(values, std::vector<double>{42.0});
  }
}

// A file of 16 MiB is read whole; one byte more is refused by its size alone. Both are sparse:
// a valid field followed by zero bytes.
TEST_F(FieldCsvFile, RefusesAFileOverSixteenMebibytesByItsSize) {
  const std::string text = FieldCsvText(*SeededField(151, 151, 5));
  const std::string limit = Write("limit.csv", text);
  fs::resize_file(limit, kMaxFieldCsvBytes);
  const std::string over = Write("over.csv", text);
  fs::resize_file(over, kMaxFieldCsvBytes + 1);

  std::vector<double> values;
  const auto read = ReadFieldCsvFile(limit, 151, 151, values);
  ASSERT_TRUE(read);
  EXPECT_EQ(FieldCsvMessage("limit.csv", *read),
            "limit.csv: line 152: not a text file (it holds the byte 0x00)");
  const auto refused = ReadFieldCsvFile(over, 151, 151, values);
  ASSERT_TRUE(refused);
  EXPECT_EQ(FieldCsvMessage("over.csv", *refused),
            "over.csv: the file is larger than the 16 MiB a field file may have");
}

}  // namespace
