// StopSignalsToExit: the stop signals' wake descriptor watched by the event loop, and turned
// into the window's Exit.
#include "ui/stop_signals.h"

#include <QSocketNotifier>

StopSignalsToExit::StopSignalsToExit(std::function<void(int)> exit, QObject* parent)
    : QObject(parent), exit_(std::move(exit)) {
  if (signals_.WakeFd() < 0) return;
  notifier_ = new QSocketNotifier(signals_.WakeFd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    if (const int signal = StopSignals::Take(); signal != 0) exit_(signal);
  });
}

StopSignalsToExit::~StopSignalsToExit() {
  // The notifier goes before the descriptor it watches is closed.
  delete notifier_;
}
