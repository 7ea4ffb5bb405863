// The files the command line reads: a session file given to --play and a field file given to
// --field. Each is a regular file, never a folder, a named pipe or a device, so that opening one
// never waits for a writer that may never come; and each is read whole up to a size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

// nullopt, with the file's size in `size`, when `path` names a regular file (symbolic links
// followed); otherwise why it cannot be read, as one line without a trailing newline:
//   cannot be read (No such file or directory)
//   cannot be read (Is a directory)
//   cannot be read (a named pipe, not a regular file)
std::optional<std::string> RegularFileFault(const std::string& path, std::uintmax_t& size);

// Why a file was not read whole: `tooLarge` when it holds more than the limit (each caller
// names its own limit), otherwise `what`, one line without a trailing newline:
//   cannot be read (a named pipe, not a regular file)
//   cannot be opened (Permission denied)
//   could not be read to its end
struct InputFileFault {
  bool tooLarge = false;
  std::string what;
};

// The whole of `in` into `text`, or a fault when it holds more than `maxBytes` or a read fails.
// `expected` is the size measured before, which only reserves room: the size is checked while
// reading, since a file may grow after it was measured.
std::optional<InputFileFault> ReadLimitedStream(std::istream& in, std::uintmax_t expected,
                                                std::size_t maxBytes, std::string& text);

// The regular file at `path` read whole into `text`: refused as RegularFileFault refuses it,
// as too large when it measures more than `maxBytes` before it is opened or holds more once
// read, or when it cannot be opened or read.
std::optional<InputFileFault> ReadLimitedFile(const std::string& path, std::size_t maxBytes,
                                              std::string& text);
