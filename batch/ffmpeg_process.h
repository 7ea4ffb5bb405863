// A helper program fed through a pipe, as a batch run feeds ffmpeg its frames: started with
// posix_spawn (no shell), its standard input our pipe, its standard output /dev/null and its
// standard error kept in memory, so that the last line it printed can be given when it fails.
// It runs in a process group of its own: a Ctrl-C on the terminal stops the batch run, which
// then ends the input, rather than the helper in the middle of its file.
//
// Our own, not QProcess, which would keep the process group (setChildProcessModifier) and could
// kill() it, but not the rest: it is written from the animation's own thread, which has no event
// loop, and QProcess's write() only fills a buffer of its own without bound, which an event loop
// or waitForBytesWritten in the thread that owns it empties. The frames would then pile up there
// instead of waiting in the bounded queue, and a write blocked on a full pipe could not be
// cancelled from the run's thread, as Abandon cancels this one through its eventfd. Its standard
// error, which QProcess keeps only while someone reads it, goes to a memory file instead.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "scenario/owned_fd.h"

class PipedProcess {
 public:
  PipedProcess() = default;
  ~PipedProcess();  // kills the process if it is still running, and waits for it
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  // Starts `program` (a path) with `args` after its name. An empty result means started;
  // otherwise the system's reason it was not.
  std::string Start(const std::string& program, const std::vector<std::string>& args);

  // Writes all of `size` bytes to the process's standard input; 0 or the error (EPIPE once the
  // process has stopped reading, ECANCELED once `cancel` is readable while the write waits). A
  // broken pipe raises no SIGPIPE in the calling thread.
  int Write(const char* bytes, std::size_t size, int cancel);

  // Ends the input and waits for the process to exit. Returns how it ended: "" for exit status
  // 0, else "exited with status N" or "was killed by signal N (its name)".
  std::string Wait();

  // Kills the process and waits for it.
  void Kill();

  // The last line the process printed on standard error, without its line end; "" when none.
  std::string LastErrorLine() const;

 private:
  pid_t pid_ = -1;
  OwnedFd input_;   // the pipe's end we write
  OwnedFd errors_;  // the memory file that holds its standard error
  std::string ended_;
};
