// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a kill, a closed terminal), caught for as long as a
// StopSignals lives, so that a run can end when it is ready to: a batch run after the step in
// progress, a recording window from its event loop. Plain POSIX: the batch run looks at Signal()
// between steps; the window watches WakeFd() with a QSocketNotifier.
#pragma once

class StopSignals {
 public:
  enum class Calls {
    Interrupted,  // a system call in progress when a signal arrives fails with EINTR
    Restarted,    // it goes on (SA_RESTART), as an event loop wants
  };

  // Installs the handlers; one StopSignals at a time.
  explicit StopSignals(Calls calls);
  ~StopSignals();  // puts back the handlers there were
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal that arrived since the handlers were installed or Take was called, or 0.
  static int Signal();

  // The same, and forgets it, emptying the wake descriptor, so that the next signal counts anew.
  static int Take();

  // A descriptor that is readable once a signal has arrived, until Take; -1 when none could be
  // made.
  int WakeFd() const;
};
