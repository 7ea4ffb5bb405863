// RegularFileFault and the reading of an input file whole, with a size limit.
#include "scenario/input_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "scenario/system_error.h"

std::optional<std::string> RegularFileFault(const std::string& path, std::uintmax_t& size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return "cannot be read (" + ec.message() + ")";
  // Only the status is looked at: opening a named pipe would wait for its writer.
  const char* what = nullptr;
  switch (status.type()) {
    case fs::file_type::regular:
      break;
    case fs::file_type::directory:
      return "cannot be read (" + std::make_error_code(std::errc::is_a_directory).message() + ")";
    case fs::file_type::fifo:
      what = "a named pipe";
      break;
    case fs::file_type::character:
      what = "a character device";
      break;
    case fs::file_type::block:
      what = "a block device";
      break;
    case fs::file_type::socket:
      what = "a socket";
      break;
    default:
      what = "a file of another kind";
      break;
  }
  if (what) return "cannot be read (" + std::string(what) + ", not a regular file)";
  // The size is measured only once the path has passed as a regular file, so a pipe or device is
  // never asked for its size.
  size = fs::file_size(path, ec);
  if (ec) return "cannot be read (" + ec.message() + ")";
  return std::nullopt;
}

std::optional<InputFileFault> ReadLimitedStream(std::istream& in, std::uintmax_t expected,
                                                std::size_t maxBytes, std::string& text) {
  text.clear();
  // This reserves no more than `maxBytes` even when `expected` is larger. A measured 10 MB under a
  // 1 MB limit reserves 1 MB, and the real size is checked while reading.
  text.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(expected, maxBytes)));
  char chunk[1 << 16];
  // The final short read sets the stream's fail and eof flags, but `gcount()` still reports the
  // bytes it got, so the tail is appended. The loop ends once a read yields nothing.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // The limit is checked per 64 KiB chunk, so `text` may hold up to that much past `maxBytes`
    // when the fault returns. The partial text is left in place.
    if (text.size() > maxBytes) return InputFileFault{true, {}};
  }
  // Only `bad` counts as a failed read: the fail and eof flags set by reaching the end are
  // expected.
  if (in.bad()) return InputFileFault{false, "could not be read to its end"};
  return std::nullopt;
}

std::optional<InputFileFault> ReadLimitedFile(const std::string& path, std::size_t maxBytes,
                                              std::string& text) {
  std::uintmax_t size = 0;
  if (auto fault = RegularFileFault(path, size)) return InputFileFault{false, std::move(*fault)};
  // A file measured too large is refused before it is opened.
  if (size > maxBytes) return InputFileFault{true, {}};
  // `errno` is cleared so that a failed open which sets no error reports "unknown" rather than an
  // earlier call's error.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string reason = errno != 0 ? SystemErrorText(errno) : "unknown";
    return InputFileFault{false, "cannot be opened (" + reason + ")"};
  }
  return ReadLimitedStream(in, size, maxBytes, text);
}
