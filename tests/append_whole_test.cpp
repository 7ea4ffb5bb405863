// Files that grow by whole lines when the disk fills part-way through a line: the window's
// recording and the helper it shares with the batch run's record. A file size limit stands in
// for the full disk (see file_size_limit.h).
#include "scenario/append_whole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scenario/session_recorder.h"
#include "tests/file_size_limit.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WholeLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/append-whole-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// The disk fills at `room` bytes past the whole lines written so far: inside the next line's
// option, inside its number, just before its newline, or before any of it.
TEST_F(WholeLinesTest, ARecordingCutShortByAFullDiskEndsWithItsLastWholeLine) {
  const struct {
    const char* what;
    rlim_t room;
    bool atEnd;        // the line that does not fit is the last one, "--at 468", else an action's
    const char* kept;  // the whole lines of the failed call that the file keeps
  } cases[] = {
      {"none of the last line fits", 0, true, ""},
      {"the last line's option fits", 4, true, ""},
      {"the last line is cut inside its number", 6, true, ""},
      {"all but the last line's newline fits", 8, true, ""},
      {"none of an action's --at fits", 0, false, ""},
      {"an action's --at fits, not the action", 8, false, "--at 20\n"},
      {"an action is cut inside its value", 19, false, "--at 20\n"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = dir_ / "cut.session";
    SessionRecorder recorder;
    ASSERT_EQ(recorder.Open(path.string(), true), std::nullopt) << c.what;
    ASSERT_EQ(recorder.Write(0, ChooseFlow{FlowPattern::Swirl}), std::nullopt) << c.what;
    ASSERT_EQ(recorder.Write(0, Deposit{40, 75}), std::nullopt) << c.what;
    ASSERT_EQ(recorder.Write(12, Deposit{70, 75}), std::nullopt) << c.what;
    const std::string whole = Contents(path);
    const std::string tail = "--flow swirl\n--deposit 40,75\n--at 12\n--deposit 70,75\n";
    ASSERT_EQ(whole.substr(whole.size() - tail.size()), tail) << c.what;
    std::optional<std::string> failed;
    {
      FileSizeLimit full(whole.size() + c.room);
      failed = c.atEnd ? recorder.End(468) : recorder.Write(20, Deposit{100, 75});
    }
    EXPECT_EQ(failed, "File too large") << c.what;
    EXPECT_EQ(Contents(path), whole + c.kept) << c.what;
    // The recording has stopped: nothing more reaches the file.
    EXPECT_FALSE(recorder.Recording()) << c.what;
    EXPECT_EQ(recorder.End(468), std::nullopt) << c.what;
    EXPECT_EQ(Contents(path), whole + c.kept) << c.what;
  }
}

// A file that is not opened to append: after a failed write the next one still lands right
// after the last whole line, leaving no hole or stray bytes between.
TEST_F(WholeLinesTest, AfterAFailedWriteTheNextOneFollowsTheLastWholeLine) {
  const std::string path = (dir_ / "lines.txt").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  std::int64_t length = 0;
  const std::string first = "--at 1\n";
  const std::string second = "--deposit 40,75\n";
  EXPECT_EQ(AppendWhole(fd, first.data(), first.size(), length), 0);
  EXPECT_EQ(length, 7);
  {
    FileSizeLimit full(10);
    EXPECT_EQ(AppendWhole(fd, second.data(), second.size(), length), EFBIG);
  }
  EXPECT_EQ(length, 7);
  EXPECT_EQ(Contents(path), first);
  EXPECT_EQ(AppendWhole(fd, second.data(), second.size(), length), 0);
  EXPECT_EQ(length, 23);
  ::close(fd);
  EXPECT_EQ(Contents(path), first + second);
}

}  // namespace
