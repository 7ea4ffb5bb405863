// Files that grow by whole records, such as a batch run's record and a window's recording: a
// write that fails part-way, as on a full disk, is cut back off, so that the file never ends in
// part of a record. Plain POSIX, for the windows and for batch runs alike.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes all `size` bytes of `bytes` to `fd`, whose file holds `length` bytes and whose offset
// is at its end, and adds them to `length`. Returns 0, or the system's error number; then the
// file is cut back to `length` bytes, the offset put back there, and `length` is left as it was.
// Should the cut fail too, the write's error is still the one returned.
int AppendWhole(int fd, const char* bytes, std::size_t size, std::int64_t& length);
