/*
 * Calls write until every byte is taken, retrying after EINTR; on EAGAIN it polls for room and for
 * the cancel descriptor, returning ECANCELED or the first other error number.
 */
#include "scenario/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, const char* bytes, std::size_t size, int cancel) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return errno;
      // Full: wait until the reader takes some, or the write is cancelled.
      pollfd wait[2] = {{fd, POLLOUT, 0}, {cancel, POLLIN, 0}};
      if (::poll(wait, cancel >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return errno;
      // A readable cancel wins even when the descriptor also has room again.
      if (wait[1].revents != 0 && cancel >= 0) return ECANCELED;
      continue;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}
