// FramePacer: requests of an action merged so that it runs at most once a frame interval.
#include "ui/frame_pacer.h"

#include <utility>

FramePacer::FramePacer(std::function<void()> action) : action_(std::move(action)) {
  deferred_.setSingleShot(true);
  QObject::connect(&deferred_, &QTimer::timeout, [this] { action_(); });
}

void FramePacer::Request() {
  if (deferred_.isActive()) return;
  const qint64 elapsed = sinceLastRun_.isValid() ? sinceLastRun_.elapsed() : FrameIntervalMs;
  if (elapsed >= FrameIntervalMs) {
    action_();
  } else {
    deferred_.start(static_cast<int>(FrameIntervalMs - elapsed));
  }
}
