// The temperature field as CSV text: one line per row of the grid, one value per column,
// written in the shortest exact form and read back with every fault named by line and value.
// Independent of any locale.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/field_state.h"

// (NY + 1) lines of (NX + 1) values: line r holds Temp[r][0..NX], the values separated by ',',
// each the shortest text that reads back as the same double (ExactRealText), every line ending
// in '\n', the last one too. Temp is expected to be finite: a NaN or an infinity is written as
// such, and ParseFieldCsv refuses it.
std::string FieldCsvText(const FieldState& s);
// The text of `rows` x `columns` row-major values, as FieldCsvText writes a field's, into
// `text`, whose storage a caller writing many fields keeps for the next.
void FieldCsvTextInto(const double* values, int rows, int columns, std::string& text);

// Temp's used cells, (NY + 1) x (NX + 1) row-major: what SetTemp puts back.
std::vector<double> UsedTemp(const FieldState& s);
// The same into `values`, whose storage a caller copying many fields keeps for the next.
void UsedTempInto(const FieldState& s, std::vector<double>& values);

// What was wrong with a field file and where: `line` and `column` (the value's number on its
// line) count from 1, and are 0 where they do not apply (an empty file, a fault of the file as a
// whole, a fault of a line as a whole). `what` is one line of text without a trailing newline.
struct FieldCsvError {
  int line = 0;
  int column = 0;
  std::string what;
};

// Parses the whole text of a field file into `values`: `rows` x `columns` doubles, row-major
// (line r, value c at index (r - 1) * columns + (c - 1)). Needs rows >= 1 and columns >= 1.
// Returns nullopt on success; otherwise the first fault found, and `values` is left as it was.
//
// The text holds exactly `rows` lines of exactly `columns` values separated by ','. A value is
// what std::from_chars reads whole as a double in chars_format::general ('.' as the decimal
// point: 0.25, -0, 1, 1e-05, 1E+2, .5), and finite. Tolerated: a UTF-8 byte order mark at the
// very start, "\r\n" for any line end, no '\n' after the last line. Refused: a leading '+',
// spaces or tabs anywhere, empty values (",," or a ',' at either end of a line), blank lines
// (one after the last row included), a '\r' that is not followed by '\n', NaN and infinity,
// values beyond the range of a double (1e999, and 1e-400, which would be read as 0).
//
// A text holding a control byte (below 0x20 but '\t', '\n' and '\r', or 0x7F) is not a text
// file, and is refused as such at the first such byte's line before anything else is looked at.
// Otherwise the text is read top to bottom and each line left to right, and the first fault
// is the one returned.
std::optional<FieldCsvError> ParseFieldCsv(std::string_view text, int rows, int columns,
                                           std::vector<double>& values);

// The largest field file ReadFieldCsvFile reads: 16 MiB, far more than a 151 x 151 field needs.
constexpr std::uintmax_t kMaxFieldCsvBytes = 16u << 20;

// Reads the file at `path` in binary and parses it as ParseFieldCsv does. A file that cannot be
// read, or is larger than kMaxFieldCsvBytes by its size (checked before reading) or by what the
// reading yields (a file that grows meanwhile), is refused with line and column 0.
// FieldCsvMessage(path, error) is the text to show for a fault.
std::optional<FieldCsvError> ReadFieldCsvFile(const std::string& path, int rows, int columns,
                                              std::vector<double>& values);
// The reading under ReadFieldCsvFile, once the file is measured (`measured` bytes) and open as
// `in`: the text is read to its end in chunks, and refused as soon as it passes
// kMaxFieldCsvBytes, whatever was measured.
std::optional<FieldCsvError> ReadFieldCsvStream(std::istream& in, std::uintmax_t measured, int rows,
                                                int columns, std::vector<double>& values);

// One line naming the file and the fault, without a trailing newline, for example
//   field.csv: line 3, value 7: "abc" is not a number
//   field.csv: line 152: more than 151 lines
//   field.csv: the file is empty
std::string FieldCsvMessage(const std::string& path, const FieldCsvError& e);
// The same without the file's name: "line 3, value 7: ...", or the fault alone.
std::string FieldCsvFault(const FieldCsvError& e);

// Copies (NY + 1) x (NX + 1) row-major values, as ParseFieldCsv gives them for rows NY + 1 and
// columns NX + 1, into Temp's used cells. The rest of Temp is left alone. Throws
// std::invalid_argument, changing nothing, when `values` does not hold that many.
void SetTemp(FieldState& s, const std::vector<double>& values);

// VelX's used cells then VelY's, row-major, and the same copied back: what a batch run's writer
// needs of a flow chosen part-way through a session.
void UsedVelocityInto(const FieldState& s, std::vector<double>& values);
void SetUsedVelocity(FieldState& s, const std::vector<double>& values);
