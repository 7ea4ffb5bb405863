// StopSignals: the handlers record the first signal and write a byte to a pipe, the only things
// a signal handler may safely do.
#include "scenario/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> oldActions{};
volatile std::sig_atomic_t firstSignal = 0;
std::array<int, 2> wake{-1, -1};  // the pipe the handler writes to, and the end read

extern "C" void NoteStop(int signal) {
  if (firstSignal == 0) firstSignal = signal;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(Calls calls) {
  firstSignal = 0;
  if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) wake = {-1, -1};
  struct sigaction action{};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = calls == Calls::Restarted ? SA_RESTART : 0;
  for (std::size_t k = 0; k < kSignals.size(); ++k) sigaction(kSignals[k], &action, &oldActions[k]);
}

StopSignals::~StopSignals() {
  for (std::size_t k = 0; k < kSignals.size(); ++k) sigaction(kSignals[k], &oldActions[k], nullptr);
  for (int& fd : wake)
    if (fd >= 0) ::close(fd);
  wake = {-1, -1};
}

int StopSignals::Signal() {
  return firstSignal;
}

int StopSignals::Take() {
  char bytes[16];
  if (wake[0] >= 0)
    while (::read(wake[0], bytes, sizeof bytes) > 0) {
    }
  const int signal = firstSignal;
  firstSignal = 0;
  return signal;
}

int StopSignals::WakeFd() const {
  return wake[0];
}
