// A slice's samples as CSV or tab-separated text in the shortest exact form of each number,
// and the names suggested for its files.
#include "slices/slice_text.h"

#include "chars/real_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

char* WriteExactRealText(char* out, double value) {
  // std::to_chars without a format: the shortest digits that read back as the same double, in
  // fixed or scientific notation, whichever is shorter (fixed on a tie), in no locale. No double
  // needs more than ExactRealTextMax characters, so the room always suffices.
  return RealToChars(out, out + ExactRealTextMax, value).ptr;
}

void AppendExactRealText(std::string& text, double value) {
  char buffer[ExactRealTextMax];
  text.append(buffer, WriteExactRealText(buffer, value));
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
