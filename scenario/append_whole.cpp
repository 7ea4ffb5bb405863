#include "scenario/append_whole.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

int AppendWhole(int fd, const char* bytes, std::size_t size, std::int64_t& length) {
  std::size_t left = size;
  while (left > 0) {
    const ssize_t written = ::write(fd, bytes, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // A short write before the failure, such as the part of a line that still fitted on the
      // disk, went into the file: it goes again.
      [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(length));
      [[maybe_unused]] const off_t back = ::lseek(fd, static_cast<off_t>(length), SEEK_SET);
      return error;
    }
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  length += static_cast<std::int64_t>(size);
  return 0;
}
