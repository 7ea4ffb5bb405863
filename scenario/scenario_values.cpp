// Whole numbers and finite decimals read with std::from_chars, which knows no locale.
#include "scenario/scenario_values.h"

#include <charconv>
#include <cmath>
#include <system_error>

std::optional<int> WholeInt(std::string_view text) {
  const char* end = text.data() + text.size();
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> WholeFiniteDouble(std::string_view text) {
  const char* end = text.data() + text.size();
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> WholeIntList(std::string_view text, std::size_t count) {
  std::vector<int> values;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::optional<int> value = WholeInt(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}
