// A value as a message quotes it: in double quotes, its control bytes spelled out, so that the
// message stays one line. The command line's messages quote a value whole; a field file's
// quote a few dozen bytes of it, since a line of that file may be long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a value a message shows, and how it spells a tab and a carriage return.
struct QuoteRule {
  // The most bytes shown, cut back so as never to split a UTF-8 sequence, with "..." after
  // them; 0 shows the whole value.
  std::size_t shownBytes = 0;
  // A tab and a carriage return as \t and \r; otherwise as \x09 and \x0D, as every other
  // control byte is written (\xHH, upper case). A line feed is \n either way.
  bool namedTabAndReturn = false;
};

// The command line's rule: the whole value, a line feed as \n and every other control byte as
// \xHH: "a\nb\x09c".
inline constexpr QuoteRule kArgumentQuote{};
// A field file's rule: at most 24 bytes, then "...", a tab and a carriage return as \t and \r.
inline constexpr QuoteRule kFieldValueQuote{24, true};

// `value` in double quotes by `rule`.
std::string QuotedValue(std::string_view value, const QuoteRule& rule = kArgumentQuote);
