// Whole numbers and finite decimals read with std::from_chars, which knows no locale.
#include "scenario/scenario_values.h"

#include "chars/real_chars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

// Empty text, a '+', a space or anything left over gives nullopt. For "12a", from_chars stops at
// 'a', so ptr is not end.
std::optional<int> WholeInt(std::string_view text) {
  const char* end = text.data() + text.size();
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The text is read as a long long, so "2147483648" reads and returns 1. A run of digits too long
// even for that gives result_out_of_range with ptr past every digit, and it still counts as
// beyond.
int WholeIntBeyond(std::string_view text) {
  // Any number of digits: from_chars reads them all and says when they do not fit.
  const char* end = text.data() + text.size();
  long long ignored = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, ignored);
  const bool fits = ec == std::errc() && ignored >= std::numeric_limits<int>::min() &&
                    ignored <= std::numeric_limits<int>::max();
  if (text.empty() || ptr != end || fits) return 0;
  // Any other error, such as a text with no digits, is not a number at all.
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return 0;
  return text.front() == '-' ? -1 : 1;
}

std::optional<double> WholeFiniteDouble(std::string_view text) {
  const char* end = text.data() + text.size();
  double value = 0.0;
  const auto [ptr, ec] = RealFromChars(text.data(), end, value);
  // A value that reads but is not finite is refused like one that does not read.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splitting keeps empty parts, so "1,2," has an empty third part that WholeInt refuses. The count
// is checked only after every part has read.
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

int WholeIntListBeyond(std::string_view text, std::size_t count) {
  std::size_t parts = 0;
  int beyond = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    ++parts;
    if (const int side = WholeIntBeyond(part); side != 0) {
      // A later part above the range overrides an earlier one below it. "-3000000000,3000000000"
      // gives 1, and so does "3000000000,-3000000000".
      if (side == 1 || beyond == 0) beyond = side;  // above wins: it is what the message says
    } else if (!WholeInt(part)) {
      return 0;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // A count that does not match gives 0 even when a part lies beyond the range.
  return parts == count ? beyond : 0;
}
