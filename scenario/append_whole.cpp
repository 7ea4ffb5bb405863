#include "scenario/append_whole.h"

#include <sys/types.h>
#include <unistd.h>

#include "scenario/write_all.h"

int AppendWhole(int fd, const char* bytes, std::size_t size, std::int64_t& length) {
  if (const int error = WriteAll(fd, bytes, size); error != 0) {
    // A short write before the failure, such as the part of a line that still fitted on the
    // disk, went into the file: it goes again.
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(length));
    [[maybe_unused]] const off_t back = ::lseek(fd, static_cast<off_t>(length), SEEK_SET);
    return error;
  }
  length += static_cast<std::int64_t>(size);
  return 0;
}
