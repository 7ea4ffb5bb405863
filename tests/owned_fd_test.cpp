// OwnedFd: every descriptor closed exactly once, by its last owner: a moved-from owner closes
// nothing, and a descriptor taken over is never closed twice (a second close could end a file
// another part of the program opened under the same number in between).
#include "scenario/owned_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A pipe's two ends, as plain numbers for the test to look at.
std::array<int, 2> Pipe() {
  std::array<int, 2> ends{-1, -1};
  EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  return ends;
}

TEST(OwnedFd, ClosesEachDescriptorOnceByItsLastOwner) {
  const auto [a, b] = Pipe();
  {
    OwnedFd first(a);
    OwnedFd second(std::move(first));
    EXPECT_FALSE(first.Open());
    EXPECT_EQ(second.Get(), a);
    OwnedFd third(b);
    third = std::move(second);  // closes b, takes a
    EXPECT_FALSE(IsOpen(b));
    EXPECT_TRUE(IsOpen(a));
    EXPECT_EQ(third.Get(), a);
  }
  EXPECT_FALSE(IsOpen(a)) << "the last owner closes it";

  const auto [c, d] = Pipe();
  OwnedFd held(c);
  held.Reset(d);
  EXPECT_FALSE(IsOpen(c)) << "Reset closes the one held before";
  EXPECT_TRUE(IsOpen(d));
  EXPECT_EQ(held.Close(), 0);
  EXPECT_FALSE(IsOpen(d));
  EXPECT_FALSE(held.Open());
  EXPECT_EQ(held.Close(), 0) << "nothing held, nothing closed";
}

}  // namespace
