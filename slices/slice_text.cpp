#include "slices/slice_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void AppendExactRealText(std::string& text, double value) {
  // to_chars without a format gives the shortest form that round-trips, and knows no locale.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

std::string ExactRealText(double value) {
  std::string text;
  AppendExactRealText(text, value);
  return text;
}

std::string SliceTableText(const std::vector<SliceSample>& samples, char separator) {
  std::string text;
  text.reserve(32 * (samples.size() + 1));
  for (const char* field : {"sample", "column", "row", "temperature"}) {
    if (!text.empty()) text += separator;
    text += field;
  }
  text += '\n';
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const SliceSample& s = samples[k];
    text += std::to_string(k);
    text += separator;
    text += std::to_string(s.cell.column);
    text += separator;
    text += std::to_string(s.cell.row);
    text += separator;
    AppendExactRealText(text, s.temperature);
    text += '\n';
  }
  return text;
}

std::string SuggestedSliceFileName(int slot, double time, std::string_view extension) {
  const long long hundredths = static_cast<long long>(std::trunc(time * 100.0));
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%lld.%02lld", hundredths / 100, std::llabs(hundredths % 100));
  std::string name = "slice-" + std::to_string(slot) + "-t" + stamp;
  name += '.';
  name += extension;
  return name;
}
