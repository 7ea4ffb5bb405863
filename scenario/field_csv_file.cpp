// ReadFieldCsvFile, ReadFieldCsvStream and FieldCsvMessage: a field file from the disk, and the
// line that reports what was wrong with it.
#include "scenario/field_csv.h"

#include <string>

#include "scenario/input_file.h"

namespace {

std::string TooLarge() {
  return "the file is larger than the " + std::to_string(kMaxFieldCsvBytes >> 20) +
         " MiB a field file may have";
}

// The fault of a field file that could not be read whole.
FieldCsvError ReadFault(const InputFileFault& fault) {
  return FieldCsvError{0, 0, fault.tooLarge ? TooLarge() : fault.what};
}

}  // namespace

std::optional<FieldCsvError> ReadFieldCsvFile(const std::string& path, int rows, int columns,
                                              std::vector<double>& values) {
  std::string text;
  if (auto fault = ReadLimitedFile(path, kMaxFieldCsvBytes, text)) return ReadFault(*fault);
  return ParseFieldCsv(text, rows, columns, values);
}

std::optional<FieldCsvError> ReadFieldCsvStream(std::istream& in, std::uintmax_t measured, int rows,
                                                int columns, std::vector<double>& values) {
  std::string text;
  if (auto fault = ReadLimitedStream(in, measured, kMaxFieldCsvBytes, text))
    return ReadFault(*fault);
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
