// Fuzz target of the field CSV reader: the input's first byte chooses the grid (1 to 4 rows and
// columns, or 151 x 151 when it is 0xFF), the rest is the file's text, parsed as a whole and read
// from a stream. Whatever the bytes, an accepted text gives rows x columns finite values that
// the writer writes back as a text that reads back to the same bits; a refused one leaves the
// values as they were and names one fault in one line, at a place that exists; and the stream
// reader agrees with the parser.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/field_csv.h"
#include "tests/fuzz/fuzz_report.h"
#include "tests/session_file_checks.h"

namespace {

void Fail(std::string_view text, const std::string& fault) {
  FuzzFailure("field_csv_fuzz", session_checks::Shown(text) + ": " + fault);
}

bool SameError(const std::optional<FieldCsvError>& a, const std::optional<FieldCsvError>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->line == b->line && a->column == b->column && a->what == b->what);
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const int rows = data[0] == 0xFF ? 151 : 1 + (data[0] & 3);
  const int columns = data[0] == 0xFF ? 151 : 1 + ((data[0] >> 2) & 3);
  // The text lies in libFuzzer's block of exactly the input's size: a read past it is caught.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::vector<double> before{42.0};
  std::vector<double> values = before;
  const std::optional<FieldCsvError> error = ParseFieldCsv(text, rows, columns, values);
  if (!error) {
    if (values.size() != static_cast<std::size_t>(rows) * columns)
      Fail(text, std::to_string(values.size()) + " values accepted");
    for (const double v : values)
      if (!std::isfinite(v)) Fail(text, "a value that is not finite accepted");
    std::string written;
    FieldCsvTextInto(values.data(), rows, columns, written);
    std::vector<double> again;
    if (const auto e = ParseFieldCsv(written, rows, columns, again))
      Fail(text, "written back as " + session_checks::Shown(written) + " and refused: " + e->what);
    if (!SameBits(again, values)) Fail(text, "written back and read as other values");
  } else {
    if (!SameBits(values, before)) Fail(text, "the values changed by a refused text");
    // A text with a control byte is refused at that byte's line, wherever it lies; any other
    // fault lies at most one line past the rows.
    const bool control = std::any_of(text.begin(), text.end(), [](char ch) {
      const auto b = static_cast<unsigned char>(ch);
      return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
    });
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    const long last = control ? std::max<long>(lines, rows + 1) : rows + 1;
    if (error->line < 0 || error->line > last || error->column < 0 || error->column > columns + 1 ||
        (error->column > 0 && error->line == 0))
      Fail(text, "a fault at line " + std::to_string(error->line) + ", value " +
                     std::to_string(error->column));
    const std::string message = FieldCsvMessage("field.csv", *error);
    if (error->what.empty() || !session_checks::OneLine(message))
      Fail(text, "a fault that is not one line: " + session_checks::Shown(message));
  }

  std::istringstream in{std::string(text)};
  std::vector<double> streamed = before;
  const std::optional<FieldCsvError> streamError =
      ReadFieldCsvStream(in, text.size(), rows, columns, streamed);
  if (!SameError(streamError, error) || !SameBits(streamed, values))
    Fail(text, "the stream reader and the parser disagree");
  return 0;
}
