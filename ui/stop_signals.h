// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a kill, a closed terminal) end a recording window as
// File > Exit does, from the event loop, so that the recording gets its last line.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class StopSignalsToExit : public QObject {
 public:
  // While this lives, the three signals call `exit` from the event loop.
  explicit StopSignalsToExit(std::function<void()> exit, QObject* parent = nullptr);
  ~StopSignalsToExit() override;

 private:
  std::function<void()> exit_;
  QSocketNotifier* notifier_ = nullptr;
};
