#include "scenario/run_target.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "scenario/quoted_value.h"
#include "scenario/system_error.h"

namespace {

// The folder that holds `path`: "." for a bare name. Trailing slashes name the folder itself.
std::string FolderOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// What is wrong with `folder` as the folder of a target, or nullopt.
std::optional<std::string> FolderFault(const std::string& folder) {
  const std::string named = "its folder " + QuotedValue(folder);
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return named + " does not exist; make it first, or choose another";
    return named + " cannot be reached (" + SystemErrorText(errno) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return named + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return named + " cannot be written (" + SystemErrorText(errno) + ")";
  return std::nullopt;
}

// Takes an exclusive lock on `fd` without waiting: 0, or the error.
int LockWithoutWaiting(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

std::optional<std::string> TargetFault(const std::string& path, TargetKind kind) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    if (kind == TargetKind::File && S_ISDIR(st.st_mode)) return "a folder; give a file name";
    if (kind == TargetKind::Folder) {
      if (!S_ISDIR(st.st_mode)) return "not a folder; give a folder for the outputs";
      if (::access(path.c_str(), W_OK | X_OK) != 0)
        return "cannot be written (" + SystemErrorText(errno) + ")";
      return std::nullopt;
    }
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return "cannot be reached (" + SystemErrorText(errno) + ")";
  }
  // Missing, or a file: its folder must be there to make it in, or to rename it into.
  return FolderFault(FolderOf(path));
}

std::string LockFileBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + "." + path.substr(start) + ".lock";
}

TargetLock::~TargetLock() {
  Release();
}

bool TargetLock::Hold(const std::string& path, TargetKind kind) {
  Release();
  if (kind == TargetKind::Folder) {
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is not written either; the writes say why.
    if (!fd.Open()) return true;
    const int error = LockWithoutWaiting(fd.Get());
    if (error == 0) {
      fd_ = std::move(fd);
      return true;
    }
    return error != EWOULDBLOCK;
  }
  const std::string lock = LockFileBeside(path);
  // The run that held the lock removes its file as it lets go; a lock taken on that removed file
  // would guard nothing, so the file locked must still be the one under the name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    OwnedFd fd(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.Open()) return true;
    if (const int error = LockWithoutWaiting(fd.Get()); error != 0) return error != EWOULDBLOCK;
    struct stat held{}, named{};
    if (::fstat(fd.Get(), &held) == 0 && ::stat(lock.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = std::move(fd);
      lockFile_ = lock;
      return true;
    }
  }
  return true;
}

bool TargetLock::HoldOpenFile(int fd) {
  return LockWithoutWaiting(fd) != EWOULDBLOCK;
}

bool TargetLock::HeldByAnother(const std::string& path) {
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return fd.Open() && LockWithoutWaiting(fd.Get()) == EWOULDBLOCK;
}

void TargetLock::Release() {
  if (!fd_.Open()) return;
  // Removed while still held, so that no run takes a lock on the file once it is gone.
  if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
  fd_.Reset();
  lockFile_.clear();
}
