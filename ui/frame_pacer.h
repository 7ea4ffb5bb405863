// Keeps an action (a repaint, a chart update) to at most one per frame interval: a request
// made sooner after the last time the action ran is put off to the end of the interval, and
// requests made meanwhile merge into that one.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class FramePacer {
 public:
  static constexpr int FrameIntervalMs = 16;

  explicit FramePacer(std::function<void()> action);

  // Runs the action now, or at the end of the current interval.
  void Request();
  // Says the action has just run, whoever ran it.
  void Ran() { sinceLastRun_.start(); }
  // Drops a put-off request.
  void Cancel() { deferred_.stop(); }

 private:
  std::function<void()> action_;
  QElapsedTimer sinceLastRun_;
  QTimer deferred_;
};
