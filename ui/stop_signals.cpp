// StopSignalsToExit: SIGINT, SIGTERM and SIGHUP caught through a pipe and turned into the
// window's Exit in the event loop.
#include "ui/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <csignal>

namespace {

// The write end of a pipe the handler writes to, the one thing a signal handler may safely do;
// the event loop reads the other end.
int wakeFd = -1;
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> oldActions{};
std::array<int, 2> pipeFds{-1, -1};

// The byte written is the signal's number, which the event loop hands on.
extern "C" void WakeOnSignal(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
}

}  // namespace

StopSignalsToExit::StopSignalsToExit(std::function<void(int)> exit, QObject* parent)
    : QObject(parent), exit_(std::move(exit)) {
  if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeFd = pipeFds[1];
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    int signal = 0;
    for (ssize_t got; (got = ::read(pipeFds[0], bytes, sizeof bytes)) > 0;)
      if (signal == 0) signal = static_cast<unsigned char>(bytes[0]);
    if (signal != 0) exit_(signal);
  });
  struct sigaction action{};
  action.sa_handler = WakeOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < kSignals.size(); ++k) sigaction(kSignals[k], &action, &oldActions[k]);
}

StopSignalsToExit::~StopSignalsToExit() {
  if (notifier_ == nullptr) return;
  for (std::size_t k = 0; k < kSignals.size(); ++k) sigaction(kSignals[k], &oldActions[k], nullptr);
  wakeFd = -1;
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}
