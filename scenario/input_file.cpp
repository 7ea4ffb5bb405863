#include "scenario/input_file.h"

#include <filesystem>
#include <system_error>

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
  size = fs::file_size(path, ec);
  if (ec) return "cannot be read (" + ec.message() + ")";
  return std::nullopt;
}
