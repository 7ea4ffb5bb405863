// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a kill, a closed terminal) end a recording window as
// File > Exit does, from the event loop, so that the recording gets its last line; the program
// then ends with the status a batch run gives for that signal. The signals are caught by
// scenario/stop_signals.h, as a batch run's are; this only wakes the event loop.
#pragma once

#include <QObject>
#include <functional>

#include "scenario/stop_signals.h"

class QSocketNotifier;

class StopSignalsToExit : public QObject {
 public:
  // While this lives, the three signals call `exit` from the event loop with the number of the
  // first signal that arrived since the last call.
  explicit StopSignalsToExit(std::function<void(int)> exit, QObject* parent = nullptr);
  ~StopSignalsToExit() override;

 private:
  std::function<void(int)> exit_;
  StopSignals signals_{StopSignals::Calls::Restarted};
  QSocketNotifier* notifier_ = nullptr;
};
