// A run's targets: the faults that refuse one before the first step, and the lock that keeps a
// second run out of a target the first one writes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "scenario/run_target.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed with everything in it afterwards.
class RunTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("run_target_" + std::string(test->name()) + "_" +
                                             std::to_string(std::random_device{}()));
    fs::create_directories(dir_ / "folder.mp4");
    std::ofstream(dir_ / "plain") << "a file\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string At(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(RunTarget, RefusesFoldersForFilesFilesForFoldersAndMissingFolders) {
  const std::string plain = At("plain");
  const struct {
    std::string path;
    TargetKind kind;
    std::optional<std::string> fault;
  } cases[] = {
      {At("new.mp4"), TargetKind::File, std::nullopt},
      {plain, TargetKind::File, std::nullopt},  // replaced, which --force decides
      {At("out"), TargetKind::Folder, std::nullopt},
      {At("folder.mp4"), TargetKind::Folder, std::nullopt},
      {At("folder.mp4") + "/", TargetKind::Folder, std::nullopt},
      {At("folder.mp4"), TargetKind::File, "a folder; give a file name"},
      {plain, TargetKind::Folder, "not a folder; give a folder for the outputs"},
      {At("none/a.mp4"), TargetKind::File,
       "its folder \"" + At("none") + "\" does not exist; make it first, or choose another"},
      {At("none/out"), TargetKind::Folder,
       "its folder \"" + At("none") + "\" does not exist; make it first, or choose another"},
      {At("none/out") + "/", TargetKind::Folder,
       "its folder \"" + At("none") + "\" does not exist; make it first, or choose another"},
      {plain + "/a.mp4", TargetKind::File, "its folder \"" + plain + "\" is not a folder"},
      {plain + "/out", TargetKind::Folder, "its folder \"" + plain + "\" is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TargetFault(c.path, c.kind), c.fault);
  }
}

TEST_F(RunTarget, ABareNameIsInTheCurrentFolder) {
  // "." is there and can be written by whoever runs the tests.
  EXPECT_EQ(TargetFault("surely-not-here.mp4", TargetKind::File), std::nullopt);
  EXPECT_EQ(TargetFault(".", TargetKind::Folder), std::nullopt);
}

TEST_F(RunTarget, AHeldTargetKeepsASecondLockOutUntilItIsLetGo) {
  for (const TargetKind kind : {TargetKind::Folder, TargetKind::File}) {
    const std::string path = kind == TargetKind::Folder ? At("folder.mp4") : At("movie.mkv");
    SCOPED_TRACE(path);
    TargetLock first, second;
    ASSERT_TRUE(first.Hold(path, kind));
    // Two open files in one process conflict as two processes do.
    EXPECT_FALSE(second.Hold(path, kind));
    first.Release();
    EXPECT_TRUE(second.Hold(path, kind));
  }
}

TEST_F(RunTarget, AFileIsHeldThroughALockFileBesideItRemovedWhenLetGo) {
  const std::string movie = At("movie.mkv");
  EXPECT_EQ(LockFileBeside(movie), At(".movie.mkv.lock"));
  EXPECT_EQ(LockFileBeside("movie.mkv"), ".movie.mkv.lock");
  {
    TargetLock lock;
    ASSERT_TRUE(lock.Hold(movie, TargetKind::File));
    EXPECT_TRUE(fs::exists(LockFileBeside(movie)));
    EXPECT_FALSE(fs::exists(movie)) << "the target itself is not made";
  }
  EXPECT_FALSE(fs::exists(LockFileBeside(movie)));
  // A lock file a killed run left holds nothing: the next run takes it.
  std::ofstream(LockFileBeside(movie)) << "";
  TargetLock after;
  EXPECT_TRUE(after.Hold(movie, TargetKind::File));
}

TEST_F(RunTarget, AnOpenFileIsHeldByItsOwnDescriptor) {
  const std::string path = At("a.session");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(TargetLock::HeldByAnother(path));
  ASSERT_TRUE(TargetLock::HoldOpenFile(fd));
  EXPECT_TRUE(TargetLock::HeldByAnother(path));
  const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_FALSE(TargetLock::HoldOpenFile(other));
  ::close(fd);
  EXPECT_FALSE(TargetLock::HeldByAnother(path)) << "closing the file lets the lock go";
  EXPECT_TRUE(TargetLock::HoldOpenFile(other));
  ::close(other);
  EXPECT_FALSE(TargetLock::HeldByAnother(At("missing.session")));
}

}  // namespace
