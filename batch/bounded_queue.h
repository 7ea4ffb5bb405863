// A queue of at most a few items between one thread that makes them and one that uses them, as
// a batch run's outputs and its animation's frames go to their writers: a push waits only while
// the queue is full, a pop only while it is empty, and closing or aborting it wakes both. Items
// handed back once used are kept, a few at most, so that the next ones reuse their storage.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

template <typename T>
class BoundedQueue {
 public:
  // Holds at most `capacity` items (at least one), and keeps at most `spares` of those handed
  // back by Recycle.
  explicit BoundedQueue(std::size_t capacity, std::size_t spares = 0)
      : capacity_(std::max<std::size_t>(capacity, 1)), spares_(spares) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Queues `item`, waiting only while the queue is full. False once the queue is closed or
  // aborted, and `item` is left as it was.
  bool Push(T&& item) {
    {
      std::unique_lock lock(mutex_);
      Wait(lock, notFull_, [this] { return items_.size() < capacity_ || state_ != Open; });
      if (state_ != Open) return false;
      items_.push_back(std::move(item));
    }
    // Woken after the lock is let go, the other thread does not wait for it.
    notEmpty_.notify_one();
    return true;
  }

  // What a push that waits for a while found.
  enum class Pushed { Queued, Full, Ended };

  // Queues `item` as Push does, but waits at most `wait` while the queue is full: Queued, Full
  // (still full after `wait`) or Ended (closed or aborted); unless Queued, `item` is left as it
  // was. For a caller that must do something else now and then while it waits.
  template <typename Rep, typename Period>
  Pushed PushFor(T&& item, std::chrono::duration<Rep, Period> wait) {
    {
      std::unique_lock lock(mutex_);
      const auto room = [this] { return items_.size() < capacity_ || state_ != Open; };
      if (!room()) {
        ++waiting_;
        notFull_.wait_for(lock, wait, room);
        --waiting_;
      }
      if (state_ != Open) return Pushed::Ended;
      if (items_.size() >= capacity_) return Pushed::Full;
      items_.push_back(std::move(item));
    }
    notEmpty_.notify_one();
    return Pushed::Queued;
  }

  // Moves the oldest item into `item`, waiting while the queue is empty and open. False once it
  // is closed and empty, or aborted.
  bool Pop(T& item) {
    {
      std::unique_lock lock(mutex_);
      Wait(lock, notEmpty_, [this] { return !items_.empty() || state_ != Open; });
      if (state_ == Aborted || items_.empty()) return false;
      item = std::move(items_.front());
      items_.pop_front();
    }
    notFull_.notify_one();
    return true;
  }

  // No more items: a push fails at once, and the pops take those already queued, then none.
  void Close() { End(Closed); }

  // Stops at once: the queued items are dropped, and every push and pop ends with nothing.
  void Abort() { End(Aborted); }

  // An item handed back by Recycle, whose storage the next can reuse, or a new one.
  T Spare() {
    std::unique_lock lock(mutex_);
    if (spare_.empty()) return T();
    T item = std::move(spare_.back());
    spare_.pop_back();
    return item;
  }

  // Keeps a used `item` for Spare while fewer than `spares` are kept; drops it otherwise.
  void Recycle(T&& item) {
    std::unique_lock lock(mutex_);
    if (spare_.size() < spares_) spare_.push_back(std::move(item));
  }

  // The threads waiting in Push or Pop now: for a test that must know one is blocked.
  std::size_t Waiting() {
    std::unique_lock lock(mutex_);
    return waiting_;
  }

 private:
  enum State { Open, Closed, Aborted };

  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready) {
    if (ready()) return;
    ++waiting_;
    changed.wait(lock, ready);
    --waiting_;
  }

  void End(State state) {
    std::deque<T> dropped;  // destroyed after the lock is let go
    {
      std::unique_lock lock(mutex_);
      if (state_ != Aborted) state_ = state;
      if (state_ == Aborted) dropped.swap(items_);
    }
    notFull_.notify_all();
    notEmpty_.notify_all();
  }

  const std::size_t capacity_;
  const std::size_t spares_;
  std::mutex mutex_;
  std::condition_variable notFull_;
  std::condition_variable notEmpty_;
  std::deque<T> items_;
  std::vector<T> spare_;
  State state_ = Open;
  std::size_t waiting_ = 0;
};
