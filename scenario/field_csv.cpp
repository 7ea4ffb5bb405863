// FieldCsvText and SetTemp: the field to its CSV text, and parsed values back into the field.
#include "scenario/field_csv.h"

#include <stdexcept>

#include "slices/slice_text.h"

void FieldCsvTextInto(const double* values, int rows, int columns, std::string& text) {
  text.clear();
  // At most 24 bytes a value and its separator: one allocation for the whole text.
  text.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * 25);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += ',';
      AppendExactRealText(text, values[static_cast<std::size_t>(r) * columns + c]);
    }
    text += '\n';
  }
}

std::vector<double> UsedTemp(const FieldState& s) {
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(s.NY + 1) * static_cast<std::size_t>(s.NX + 1));
  for (int r = 0; r <= s.NY; ++r)
    values.insert(values.end(), s.Temp[r].begin(), s.Temp[r].begin() + s.NX + 1);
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
