// The places a run writes to, its targets: a batch run's output folder and animation, and the
// window's recording. Each is checked before the run's first step, and held with an advisory
// lock for as long as the run writes, so that two runs never write into one target at once.
// No Qt: the batch runner and the session recorder both use it.
#pragma once

#include <optional>
#include <string>

#include "scenario/owned_fd.h"

// What a target is: a folder the run writes its files into, or a file.
enum class TargetKind { Folder, File };

// What is wrong with `path` as a target of `kind`, or nullopt: a file target that is a folder,
// a folder target that is something else, or a path whose folder does not exist, is not a
// folder or cannot be written. One clause with what to do, for the caller to put after the
// option and its value: "a folder; give a file name".
std::optional<std::string> TargetFault(const std::string& path, TargetKind kind);

// What a run says of a target of `kind` that another run holds.
inline std::string TargetBusy(TargetKind kind) {
  return std::string("another run is writing to it; wait until that run ends, or choose another ") +
         (kind == TargetKind::Folder ? "folder" : "file");
}

// An exclusive advisory lock (flock) on a target, held by an open file: the system lets it go
// when the file is closed, however the process ends, so that a killed run leaves no stale lock.
// A folder is locked itself, which makes no file in it; a file through a hidden lock file beside
// it (".NAME.lock"), since the file itself is only renamed into place at the end. Locks are
// advisory: a file system that cannot lock is written to unlocked.
class TargetLock {
 public:
  TargetLock() = default;
  ~TargetLock();
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

  // Takes the lock on `path`, a target of `kind`, without waiting. False when another run
  // holds it.
  bool Hold(const std::string& path, TargetKind kind);

  // Takes the lock on a file the caller has open for writing, `fd`, which the caller keeps
  // open for as long as it writes. False when another run holds it.
  static bool HoldOpenFile(int fd);

  // Whether another run holds the lock on the file `path` (false when there is none).
  static bool HeldByAnother(const std::string& path);

  // Lets the lock go, removing a lock file it made.
  void Release();

 private:
  OwnedFd fd_;
  std::string lockFile_;  // the lock file beside a file target, or empty
};

// The lock file beside the file `path`: ".NAME.lock" in the same folder.
std::string LockFileBeside(const std::string& path);
