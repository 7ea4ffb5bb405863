// PipedProcess: a helper program started with posix_spawn in its own process group, written to
// through a pipe without blocking, and waited for with its last line of error output kept.
#include "batch/ffmpeg_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "scenario/system_error.h"
#include "scenario/write_all.h"

extern char** environ;

namespace {

// Holds SIGPIPE blocked in the calling thread while it lives: a write to a pipe whose reader has
// gone then fails with EPIPE instead of ending the program. A SIGPIPE raised meanwhile is taken
// off again, so that it is never delivered later.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigpipe() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&old_, SIGPIPE) == 0) {
      const timespec now{0, 0};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t old_{};
};

}  // namespace

PipedProcess::~PipedProcess() {
  if (pid_ > 0) Kill();
}

std::string PipedProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  errors_.Reset(memfd_create("helper-stderr", MFD_CLOEXEC));
  if (!errors_.Open()) return SystemErrorText(errno);
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return SystemErrorText(errno);
  input_.Reset(pipe[1]);
  // Written without blocking, so that a write that waits for the reader can be cancelled.
  ::fcntl(pipe[1], F_SETFL, ::fcntl(pipe[1], F_GETFL) | O_NONBLOCK);
  // A larger pipe takes a whole frame or more at once where the system allows it; the default
  // size works too.
  ::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, errors_.Get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group and no signal blocked. The signals this program handles are at their
  // defaults in it, as after any exec; those ignored stay ignored, as a shell would leave them.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe[0]);
  if (failed != 0) {
    pid_ = -1;
    return SystemErrorText(failed);
  }
  return {};
}

int PipedProcess::Write(const char* bytes, std::size_t size, int cancel) {
  if (!input_.Open()) return EPIPE;
  const NoSigpipe guard;
  return WriteAll(input_.Get(), bytes, size, cancel);
}

std::string PipedProcess::Wait() {
  input_.Reset();
  if (pid_ <= 0) return ended_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    ended_.clear();
  } else if (WIFEXITED(status)) {
    ended_ = "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    ended_ = "was killed by signal " + std::to_string(WTERMSIG(status));
    if (const char* name = strsignal(WTERMSIG(status))) ended_.append(" (").append(name) += ')';
  } else {
    ended_ = "ended";
  }
  return ended_;
}

void PipedProcess::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  Wait();
}

std::string PipedProcess::LastErrorLine() const {
  if (!errors_.Open()) return {};
  const off_t size = ::lseek(errors_.Get(), 0, SEEK_END);
  if (size <= 0) return {};
  // The last few kilobytes hold the last line.
  const off_t from = size > 4096 ? size - 4096 : 0;
  std::string text(static_cast<std::size_t>(size - from), '\0');
  const ssize_t got = ::pread(errors_.Get(), text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  // The last line with something in it, each control character a space, so that it stays one
  // line of a message.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  const std::size_t end = text.find_last_of("\r\n");
  std::string line = end == std::string::npos ? text : text.substr(end + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return line;
}
