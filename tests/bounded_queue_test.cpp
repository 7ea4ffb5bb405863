// BoundedQueue, the queue between a batch run's steps and its writers: a push waits only while
// the queue is full (or for a while, if asked), items come out in the order they went in, closing
// or aborting it wakes a blocked push or pop, and recycled items are handed back with their
// storage.
#include "batch/bounded_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A call into `queue` on a thread of its own. Should a broken queue leave it waiting, the queue
// is aborted as the test ends, so that the test fails rather than hangs.
class Call {
 public:
  Call(BoundedQueue<int>& queue, std::function<bool()> call)
      : queue_(queue), result_(std::async(std::launch::async, std::move(call))) {}
  ~Call() {
    if (!Ready()) queue_.Abort();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Waits until the call waits in the queue or has returned; true when it waits.
  bool Waits() {
    while (queue_.Waiting() == 0 && !Ready()) std::this_thread::yield();
    return !Ready();
  }

  // Whether it returns: a bound for a broken wake-up only, far above any machine's delay.
  bool Returns() { return !result_.valid() || result_.wait_for(30s) == std::future_status::ready; }

  // What it returned; false when it did not return.
  bool Result() { return Returns() && result_.valid() && result_.get(); }

 private:
  bool Ready() const {
    return !result_.valid() || result_.wait_for(0s) == std::future_status::ready;
  }

  BoundedQueue<int>& queue_;
  std::future<bool> result_;
};

}  // namespace

TEST(BoundedQueue, KeepsTheOrderOfItsItemsAcrossThreads) {
  BoundedQueue<int> queue(2);
  std::vector<int> taken;
  Call consumer(queue, [&queue, &taken] {
    for (int item = -1; queue.Pop(item);) taken.push_back(item);
    return true;
  });
  for (int k = 0; k < 100; ++k) ASSERT_TRUE(queue.Push(int(k)));
  queue.Close();
  ASSERT_TRUE(consumer.Result()) << "the pop did not end once the queue was closed";
  std::vector<int> expected(100);
  for (int k = 0; k < 100; ++k) expected[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(taken, expected);
}

// The pushes into a queue with room return at once; the one into a full queue waits until a
// pop makes room, and its item comes out last.
TEST(BoundedQueue, APushWaitsOnlyWhileTheQueueIsFull) {
  BoundedQueue<int> queue(2);
  {
    Call withRoom(queue, [&queue] { return queue.Push(1) && queue.Push(2); });
    ASSERT_TRUE(withRoom.Result()) << "a push into a queue with room did not return";
  }
  Call full(queue, [&queue] { return queue.Push(3); });
  ASSERT_TRUE(full.Waits()) << "a push into a full queue returned without a pop";
  int item = 0;
  ASSERT_TRUE(queue.Pop(item));
  EXPECT_EQ(item, 1);
  ASSERT_TRUE(full.Result());
  for (const int expected : {2, 3}) {
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, expected);
  }
  EXPECT_EQ(queue.Waiting(), 0u);
}

// A push that waits for a while: into a queue with room it queues at once; into a full one it
// waits, and queues once a pop makes room within its time, or else gives Full with its item
// left as it was; into a closed or aborted queue it gives Ended.
TEST(BoundedQueue, APushForAWhileQueuesOnceThereIsRoomOrSaysItIsFull) {
  using Pushed = BoundedQueue<int>::Pushed;
  BoundedQueue<int> queue(1);
  ASSERT_EQ(queue.PushFor(1, 30s), Pushed::Queued) << "a push into a queue with room waited";
  // Far longer than the test: only a pop can end the wait with the item queued.
  Call full(queue, [&queue] { return queue.PushFor(2, 30s) == Pushed::Queued; });
  ASSERT_TRUE(full.Waits()) << "a push into a full queue returned without a pop";
  int item = 0;
  ASSERT_TRUE(queue.Pop(item));
  EXPECT_EQ(item, 1);
  ASSERT_TRUE(full.Result()) << "the push did not queue its item once a pop made room";
  EXPECT_EQ(queue.Waiting(), 0u);

  BoundedQueue<std::vector<int>> frames(1);
  ASSERT_EQ(frames.PushFor(std::vector<int>{1}, 0s),
            BoundedQueue<std::vector<int>>::Pushed::Queued);
  std::vector<int> next{2, 3};
  EXPECT_EQ(frames.PushFor(std::move(next), 1ms), BoundedQueue<std::vector<int>>::Pushed::Full);
  EXPECT_EQ(next, (std::vector<int>{2, 3})) << "a push that found no room took its item";
  frames.Close();
  EXPECT_EQ(frames.PushFor(std::move(next), 1ms), BoundedQueue<std::vector<int>>::Pushed::Ended);
  EXPECT_EQ(next, (std::vector<int>{2, 3}));
  BoundedQueue<int> aborted(2);
  aborted.Abort();
  EXPECT_EQ(aborted.PushFor(1, 0s), Pushed::Ended);
}

// A push blocked on a full queue, or a pop on an empty one, is woken by Close and by Abort and
// returns false. After Close the items already queued still come out; after Abort none do.
TEST(BoundedQueue, CloseOrAbortWakesABlockedPushOrPop) {
  struct Case {
    const char* name;
    bool abort;
    bool blockedPush;  // else a pop on an empty queue
  };
  const Case cases[] = {
      {"close, push", false, true},
      {"close, pop", false, false},
      {"abort, push", true, true},
      {"abort, pop", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundedQueue<int> queue(1);
    if (c.blockedPush) {
      ASSERT_TRUE(queue.Push(7));
    }
    Call blocked(queue, [&queue, &c] {
      int item = 8;
      return c.blockedPush ? queue.Push(std::move(item)) : queue.Pop(item);
    });
    ASSERT_TRUE(blocked.Waits());
    if (c.abort)
      queue.Abort();
    else
      queue.Close();
    ASSERT_TRUE(blocked.Returns()) << "not woken";
    EXPECT_FALSE(blocked.Result());
    EXPECT_FALSE(queue.Push(9));
    int item = 0;
    const bool queued = c.blockedPush && !c.abort;
    EXPECT_EQ(queue.Pop(item), queued);
    if (queued) {
      EXPECT_EQ(item, 7);
    }
    EXPECT_FALSE(queue.Pop(item));
  }
}

// Items handed back after use come back from Spare with their storage, as many as the queue
// keeps; beyond those, and before any, Spare gives a new item.
TEST(BoundedQueue, SparesAreTheRecycledItemsWithTheirStorage) {
  BoundedQueue<std::vector<double>> queue(2, 2);
  EXPECT_EQ(queue.Spare().capacity(), 0u);

  // Round the queue and back: the same storage.
  std::vector<double> item = queue.Spare();
  item.assign(1000, 1.5);
  const double* storage = item.data();
  ASSERT_TRUE(queue.Push(std::move(item)));
  std::vector<double> taken;
  ASSERT_TRUE(queue.Pop(taken));
  EXPECT_EQ(taken.data(), storage);
  queue.Recycle(std::move(taken));
  std::vector<double> again = queue.Spare();
  EXPECT_EQ(again.data(), storage);
  EXPECT_GE(again.capacity(), 1000u);

  // Three handed back, two kept.
  std::vector<const double*> kept;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> used(100 + k);
    kept.push_back(used.data());
    queue.Recycle(std::move(used));
  }
  const double* first = queue.Spare().data();
  const double* second = queue.Spare().data();
  EXPECT_NE(first, second);
  for (const double* spare : {first, second})
    EXPECT_TRUE(spare == kept[0] || spare == kept[1]) << "not one of the first two kept";
  EXPECT_EQ(queue.Spare().capacity(), 0u);
}
