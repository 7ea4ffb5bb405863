// QuotedValue: a value in double quotes, cut and spelled out by its rule.
#include "scenario/quoted_value.h"

#include <cstdio>

std::string QuotedValue(std::string_view value, const QuoteRule& rule) {
  std::size_t shown = value.size();
  if (rule.shownBytes > 0 && shown > rule.shownBytes) {
    shown = rule.shownBytes;
    // Never inside a UTF-8 sequence: back to the byte that starts it.
    while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string text = "\"";
  for (const char ch : value.substr(0, shown)) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\n') {
      text += "\\n";
    } else if (rule.namedTabAndReturn && b == '\t') {
      text += "\\t";
    } else if (rule.namedTabAndReturn && b == '\r') {
      text += "\\r";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    } else {
      text += ch;
    }
  }
  if (shown < value.size()) text += "...";
  return text + "\"";
}
