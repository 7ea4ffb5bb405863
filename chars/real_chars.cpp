// RealToChars and RealFromChars: the standard library's <charconv> where it has its floating-point
// part, and their equivalents from printf and strtod, with <charconv>'s rules for which text is
// written and which is read.
#include "chars/real_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__)
#define ADS_OWN_REAL_CHARS 1
#endif

namespace {

std::to_chars_result Copied(const std::string& text, char* first, char* last) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The significant digits of `x` (positive, finite) rounded to `digits` of them, as printf's %e
// rounds, and the decimal exponent of the first.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal Rounded(double x, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
  Decimal d;
  const char* at = text;
  for (; *at != 'e'; ++at)
    if (*at != '.') d.digits += *at;
  d.exponent = std::atoi(at + 1);
  return d;
}

double ValueOf(const Decimal& d) {
  std::string text = d.digits;
  text.append("e").append(std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1));
  return std::strtod(text.c_str(), nullptr);
}

// 10^(n - 1): a one and n - 1 zeros.
std::string PowerOfTen(std::size_t n) {
  std::string digits(n, '0');
  digits[0] = '1';
  return digits;
}

// The decimal of as many digits one unit of the last digit up or down, across a power of ten.
Decimal Next(Decimal d, bool up) {
  const std::size_t n = d.digits.size();
  if (up) {
    std::size_t k = n;
    while (k > 0 && d.digits[k - 1] == '9') d.digits[--k] = '0';
    if (k == 0) {
      d.digits = PowerOfTen(n);
      ++d.exponent;
    } else {
      ++d.digits[k - 1];
    }
  } else if (d.digits == PowerOfTen(n)) {
    d.digits.assign(n, '9');
    --d.exponent;
  } else {
    std::size_t k = n;
    while (d.digits[k - 1] == '0') d.digits[--k] = '9';
    --d.digits[k - 1];
  }
  return d;
}

// A decimal of `digits` significant digits that reads back as `x` (positive, finite), the nearest
// of those there are, or none. The nearest decimal of that length is printf's; when it does not
// read back, the one on the other side of `x` still may, where the double below `x` is nearer
// than the one above (at a power of two). No other can.
bool ReadsBack(double x, int digits, Decimal& found) {
  const Decimal nearest = Rounded(x, digits);
  const double back = ValueOf(nearest);
  if (back == x) {
    found = nearest;
    return true;
  }
  const Decimal other = Next(nearest, back < x);
  if (ValueOf(other) != x) return false;
  found = other;
  return true;
}

// The fewest significant digits that read back as `x`, found by halving: a length that reads
// back has every longer one read back too, its decimal with zeros after it among them. 17
// always do.
Decimal Shortest(double x) {
  Decimal best;
  ReadsBack(x, 17, best);
  int low = 1;
  int high = 17;
  while (low < high) {
    const int middle = (low + high) / 2;
    Decimal found;
    if (ReadsBack(x, middle, found)) {
      best = found;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return best;
}

std::string ShortestText(double value) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return text.append("nan");
  if (std::isinf(value)) return text.append("inf");
  if (value == 0.0) return text.append("0");
  const double x = std::fabs(value);
  const Decimal d = Shortest(x);
  const std::size_t n = d.digits.size();
  const int e = d.exponent;
  // Scientific: d.ddde+XX, the exponent of at least two digits.
  std::string scientific(1, d.digits[0]);
  if (n > 1) scientific.append(".").append(d.digits, 1);
  const int size = e < 0 ? -e : e;
  scientific.append(e < 0 ? "e-" : "e+").append(size < 10 ? "0" : "").append(std::to_string(size));
  // Fixed: a whole number is written with every digit of its exact value. Beyond 10^23 it is
  // longer than the scientific text, which then stands.
  std::string fixed;
  if (e >= 23) {
    fixed.assign(scientific.size() + 1, '0');
  } else if (e >= static_cast<int>(n) - 1) {
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", x);
    fixed = whole;
  } else if (e >= 0) {
    const auto point = static_cast<std::size_t>(e) + 1;
    fixed.append(d.digits, 0, point).append(".").append(d.digits, point);
  } else {
    fixed.append("0.").append(static_cast<std::size_t>(-e - 1), '0').append(d.digits);
  }
  return text.append(fixed.size() <= scientific.size() ? fixed : scientific);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether [at, last) starts with `word`, in either case.
bool StartsWithWord(const char* at, const char* last, const char* word) {
  for (; *word != '\0'; ++word, ++at) {
    if (at == last) return false;
    char c = *at;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result OwnRealToChars(char* first, char* last, double value) {
  return Copied(ShortestText(value), first, last);
}

std::to_chars_result OwnRealToCharsFixed(char* first, char* last, double value, int precision) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", precision, value);
  return Copied(text, first, last);
}

std::from_chars_result OwnRealFromChars(const char* first, const char* last, double& value) {
  // The general format's text: an optional '-', then "inf", "infinity", "nan", "nan(chars)" in
  // either case, or digits with an optional point (one digit at least) and an optional exponent,
  // which counts only when whole. No blank, no '+', no hexadecimal.
  const char* at = first;
  if (at != last && *at == '-') ++at;
  if (StartsWithWord(at, last, "inf")) {
    at += StartsWithWord(at, last, "infinity") ? 8 : 3;
    value = *first == '-' ? -HUGE_VAL : HUGE_VAL;
    return {at, std::errc()};
  }
  if (StartsWithWord(at, last, "nan")) {
    at += 3;
    if (at != last && *at == '(') {
      const char* close = at + 1;
      while (close != last &&
             (IsDigit(*close) || *close == '_' || (*close >= 'a' && *close <= 'z') ||
              (*close >= 'A' && *close <= 'Z')))
        ++close;
      if (close != last && *close == ')') at = close + 1;
    }
    value = *first == '-' ? -std::nan("") : std::nan("");
    return {at, std::errc()};
  }
  int digits = 0;
  bool nonzero = false;
  for (; at != last && IsDigit(*at); ++at, ++digits) nonzero |= *at != '0';
  if (at != last && *at == '.')
    for (++at; at != last && IsDigit(*at); ++at, ++digits) nonzero |= *at != '0';
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent != last && IsDigit(*exponent)) {
      while (exponent != last && IsDigit(*exponent)) ++exponent;
      at = exponent;
    }
  }
  const std::string text(first, at);
  errno = 0;
  const double read = std::strtod(text.c_str(), nullptr);
  // Beyond a double's range: to an infinity, or to zero from digits that are not all zero.
  if (std::isinf(read) || (read == 0.0 && nonzero)) return {at, std::errc::result_out_of_range};
  value = read;
  return {at, std::errc()};
}

#if defined(ADS_OWN_REAL_CHARS)

std::to_chars_result RealToChars(char* first, char* last, double value) {
  return OwnRealToChars(first, last, value);
}
std::to_chars_result RealToCharsFixed(char* first, char* last, double value, int precision) {
  return OwnRealToCharsFixed(first, last, value, precision);
}
std::from_chars_result RealFromChars(const char* first, const char* last, double& value) {
  return OwnRealFromChars(first, last, value);
}

#else

std::to_chars_result RealToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result RealToCharsFixed(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}
std::from_chars_result RealFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::general);
}

#endif
