// FieldCsvText and SetTemp: the field to its CSV text, and parsed values back into the field.
#include "scenario/field_csv.h"

#include <stdexcept>

#include "slices/slice_text.h"

void FieldCsvTextInto(const double* values, int rows, int columns, std::string& text) {
  // Written in place into room for the longest text of every value and its separator, then cut
  // to what was written; the buffer's storage is kept from one call to the next.
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  text.resize(count * (ExactRealTextMax + 1) + static_cast<std::size_t>(rows));
  char* const first = text.data();
  char* out = first;
  for (int r = 0; r < rows; ++r) {
    const double* row = values + static_cast<std::size_t>(r) * columns;
    for (int c = 0; c < columns; ++c) {
      out = WriteExactRealText(out, row[c]);
      *out++ = ',';
    }
    if (columns > 0) --out;  // the last value's separator becomes the line's end
    *out++ = '\n';
  }
  text.resize(static_cast<std::size_t>(out - first));
}

void UsedTempInto(const FieldState& s, std::vector<double>& values) {
  values.clear();
  values.reserve(static_cast<std::size_t>(s.NY + 1) * static_cast<std::size_t>(s.NX + 1));
  for (int r = 0; r <= s.NY; ++r)
    values.insert(values.end(), s.Temp[r].begin(), s.Temp[r].begin() + s.NX + 1);
}

std::vector<double> UsedTemp(const FieldState& s) {
  std::vector<double> values;
  UsedTempInto(s, values);
  return values;
}

std::string FieldCsvText(const FieldState& s) {
  std::string text;
  FieldCsvTextInto(UsedTemp(s).data(), s.NY + 1, s.NX + 1, text);
  return text;
}

void SetTemp(FieldState& s, const std::vector<double>& values) {
  const std::size_t columns = static_cast<std::size_t>(s.NX) + 1;
  const std::size_t rows = static_cast<std::size_t>(s.NY) + 1;
  if (values.size() != rows * columns)
    throw std::invalid_argument("SetTemp: " + std::to_string(values.size()) + " values for a " +
                                std::to_string(rows) + " x " + std::to_string(columns) + " field");
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) s.Temp[r][c] = values[r * columns + c];
}

void UsedVelocityInto(const FieldState& s, std::vector<double>& values) {
  values.clear();
  values.reserve(2 * static_cast<std::size_t>(s.NY + 1) * static_cast<std::size_t>(s.NX + 1));
  for (const FieldGrid* grid : {&s.VelX, &s.VelY})
    for (int r = 0; r <= s.NY; ++r)
      values.insert(values.end(), (*grid)[r].begin(), (*grid)[r].begin() + s.NX + 1);
}

void SetUsedVelocity(FieldState& s, const std::vector<double>& values) {
  const auto row = static_cast<std::size_t>(s.NX + 1);
  if (values.size() != 2 * row * static_cast<std::size_t>(s.NY + 1))
    throw std::invalid_argument("SetUsedVelocity: not the used cells of both grids");
  auto from = values.begin();
  for (FieldGrid* grid : {&s.VelX, &s.VelY})
    for (int r = 0; r <= s.NY; ++r, from += static_cast<std::ptrdiff_t>(row))
      std::copy(from, from + static_cast<std::ptrdiff_t>(row), (*grid)[r].begin());
}
