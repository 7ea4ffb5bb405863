// ReadFieldCsvFile, ReadFieldCsvStream and FieldCsvMessage: a field file from the disk, and the
// line that reports what was wrong with it.
#include "scenario/field_csv.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include "scenario/input_file.h"

namespace {

std::string TooLarge() {
  return "the file is larger than the " + std::to_string(kMaxFieldCsvBytes >> 20) +
         " MiB a field file may have";
}

}  // namespace

std::optional<FieldCsvError> ReadFieldCsvFile(const std::string& path, int rows, int columns,
                                              std::vector<double>& values) {
  std::uintmax_t size = 0;
  if (auto fault = RegularFileFault(path, size)) return FieldCsvError{0, 0, std::move(*fault)};
  if (size > kMaxFieldCsvBytes) return FieldCsvError{0, 0, TooLarge()};

  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string reason = errno != 0 ? std::generic_category().message(errno) : "unknown";
    return FieldCsvError{0, 0, "cannot be opened (" + reason + ")"};
  }
  return ReadFieldCsvStream(in, size, rows, columns, values);
}

std::optional<FieldCsvError> ReadFieldCsvStream(std::istream& in, std::uintmax_t measured, int rows,
                                                int columns, std::vector<double>& values) {
  // The size is checked again while reading: the file may have grown since it was measured.
  std::string text;
  text.reserve(static_cast<std::size_t>(std::min(measured, kMaxFieldCsvBytes)));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFieldCsvBytes) return FieldCsvError{0, 0, TooLarge()};
  }
  if (in.bad()) return FieldCsvError{0, 0, "could not be read to its end"};
  return ParseFieldCsv(text, rows, columns, values);
}

std::string FieldCsvMessage(const std::string& path, const FieldCsvError& e) {
  return path + ": " + FieldCsvFault(e);
}

std::string FieldCsvFault(const FieldCsvError& e) {
  std::string message;
  if (e.line > 0) {
    message += "line " + std::to_string(e.line);
    if (e.column > 0) message += ", value " + std::to_string(e.column);
    message += ": ";
  }
  return message + e.what;
}
