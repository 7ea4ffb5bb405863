// The hook a long call's step loop runs between two steps, with the GIL held, at most ten times
// a second: the Python side of the call (a progress bar's update, a displayed picture's). The
// stepping machinery calls Due() where it already holds the GIL between steps, and the call
// itself calls Now() once the steps are over; either may raise Python's exception, which stops
// the steps as an interrupt does.
#pragma once

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

class BetweenSteps {
 public:
  using Call = std::function<void()>;
  static constexpr std::chrono::milliseconds kEvery{100};

  // Adds a call; the calls first run kEvery after the last one added, which has just shown its
  // start (a bar at 0, the first picture).
  void Add(Call call) {
    calls_.push_back(std::move(call));
    last_ = Clock::now();
  }
  bool Empty() const { return calls_.empty(); }
  // Whether kEvery has passed since the calls last ran; read without the GIL, on the stepping
  // thread, which alone runs them while the steps go.
  bool IsDue() const { return !calls_.empty() && Clock::now() - last_ >= kEvery; }
  // Runs the calls when kEvery has passed since they last ran.
  void Due() {
    if (!IsDue()) return;
    last_ = Clock::now();
    for (const Call& call : calls_) call();
  }
  // Runs the calls now.
  void Now() {
    last_ = Clock::now();
    for (const Call& call : calls_) call();
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::vector<Call> calls_;
  Clock::time_point last_ = Clock::now();
};
