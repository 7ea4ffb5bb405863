// FieldCsvText and SetTemp: the field to its CSV text, and parsed values back into the field.
#include "scenario/field_csv.h"

#include <stdexcept>

#include "slices/slice_text.h"

std::string FieldCsvText(const FieldState& s) {
  std::string text;
  // About 20 bytes a value for the usual temperatures in 0..1.
  text.reserve(static_cast<std::size_t>(s.NY + 1) * static_cast<std::size_t>(s.NX + 1) * 20);
  for (int r = 0; r <= s.NY; ++r) {
    for (int c = 0; c <= s.NX; ++c) {
      if (c > 0) text += ',';
      text += ExactRealText(s.Temp[r][c]);
    }
    text += '\n';
  }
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
