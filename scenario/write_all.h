// A write that hands the system every byte it is given, however many calls that takes: through
// short writes, interrupted calls and, on a descriptor that does not block, a full pipe. Plain
// POSIX, for the windows and for batch runs alike.
#pragma once

#include <cstddef>

// Writes all `size` bytes of `bytes` to `fd`. Returns 0, or the system's error number. Where
// `fd` does not block and is full, it waits until the reader takes some, or returns ECANCELED
// once `cancel` (a descriptor, or -1 for none) is readable.
int WriteAll(int fd, const char* bytes, std::size_t size, int cancel = -1);
