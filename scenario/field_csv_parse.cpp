// ParseFieldCsv: the text of a field file checked byte by byte, then line by line and value by
// value, stopping at the first fault.
#include "chars/real_chars.h"
#include "scenario/field_csv.h"
#include "scenario/quoted_value.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSeparatorHint =
    "; values are separated by ',' and use '.' as the decimal point";

// "1 value", "151 values".
std::string Count(int n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

bool IsControlByte(unsigned char b) {
  return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
}

// A value as a message quotes it: a few dozen bytes of it, never cut inside a UTF-8 sequence,
// with tabs and carriage returns spelled out (the only control bytes a value can hold here), so
// that the message stays one short line.
std::string Quoted(std::string_view value) {
  return QuotedValue(value, kFieldValueQuote);
}

// The first control byte of `text`, if any, as a fault of its line.
std::optional<FieldCsvError> FindControlByte(std::string_view text) {
  const auto at = std::find_if(text.begin(), text.end(), [](char ch) {
    return IsControlByte(static_cast<unsigned char>(ch));
  });
  if (at == text.end()) return std::nullopt;
  const auto newlines = std::count(text.begin(), at, '\n');
  const int line = newlines < INT_MAX ? static_cast<int>(newlines) + 1 : INT_MAX;
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*at));
  return FieldCsvError{line, 0, std::string("not a text file (it holds the byte ") + hex + ")"};
}

// Reads one value whole, or says what is wrong with it.
std::optional<std::string> ReadValue(std::string_view value, double& out) {
  if (value.empty()) return "empty value";
  if (value.find_first_of(" \t") != std::string_view::npos)
    return Quoted(value) + " holds a space or a tab; values are written without them";
  if (value.find('\r') != std::string_view::npos)
    return Quoted(value) + " holds a carriage return that does not end its line";
  const char* end = value.data() + value.size();
  double x = 0.0;
  const auto [ptr, ec] = RealFromChars(value.data(), end, x);
  if (ptr != end) {
    if (value.front() == '+') return Quoted(value) + " is not a number: write it without '+'";
    if (value.find(';') != std::string_view::npos)
      return Quoted(value) + " is not a number" + std::string(kSeparatorHint);
    return Quoted(value) + " is not a number";
  }
  if (ec == std::errc::result_out_of_range)
    return Quoted(value) + " is beyond the range of a double";
  if (!std::isfinite(x)) return Quoted(value) + " is not a finite number";
  out = x;
  return std::nullopt;
}

// Appends the values of line `line` (its text without the line end) to `values`.
std::optional<FieldCsvError> ReadLine(std::string_view content, int line, int columns,
                                      std::vector<double>& values) {
  if (content.empty()) return FieldCsvError{line, 0, "empty line"};
  int column = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = content.find(',', start);
    const bool last = comma == std::string_view::npos;
    const std::string_view value = content.substr(start, (last ? content.size() : comma) - start);
    ++column;
    if (value.empty() && column > 1 && last)
      return FieldCsvError{line, column, "the line ends in ','"};
    if (column > columns) {
      return FieldCsvError{line, column,
                           "more than " + Count(columns, "value") + std::string(kSeparatorHint)};
    }
    double x = 0.0;
    if (auto fault = ReadValue(value, x)) return FieldCsvError{line, column, std::move(*fault)};
    values.push_back(x);
    if (last) break;
    start = comma + 1;
  }
  if (column < columns)
    return FieldCsvError{line, column,
                         "the line ends after " + Count(column, "value") + ", " +
                             std::to_string(columns) + " expected"};
  return std::nullopt;
}

}  // namespace

std::optional<FieldCsvError> ParseFieldCsv(std::string_view text, int rows, int columns,
                                           std::vector<double>& values) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) return FieldCsvError{0, 0, "the file is empty"};
  if (auto fault = FindControlByte(text)) return fault;

  std::vector<double> parsed;
  parsed.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  int line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++line;
    const std::size_t newline = text.find('\n', start);
    const bool ended = newline != std::string_view::npos;
    std::string_view content = text.substr(start, (ended ? newline : text.size()) - start);
    // Only a '\r' right before a '\n' is part of the line end.
    if (ended && !content.empty() && content.back() == '\r') content.remove_suffix(1);
    start = ended ? newline + 1 : text.size();
    if (line > rows) {
      const std::string lines = Count(rows, "line");
      if (content.empty())
        return FieldCsvError{line, 0, "blank line after the " + lines + " of the field"};
      return FieldCsvError{line, 0, "more than " + lines};
    }
    if (auto fault = ReadLine(content, line, columns, parsed)) return fault;
  }
  if (line < rows)
    return FieldCsvError{
        line, 0,
        "the file ends after " + Count(line, "line") + ", " + std::to_string(rows) + " expected"};
  values = std::move(parsed);
  return std::nullopt;
}
