#include "slices/slice_text.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "slices/shortest_decimal.h"

namespace {

// "00" to "99", for writing digits two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void WritePair(char* at, std::uint32_t pair) {
  std::memcpy(at, kDigitPairs + 2 * pair, 2);
}

// Writes the 8 digits of v < 10^8, leading zeros included, at `at`: two halves of four, each
// of two pairs, so that the divisions do not wait for one another.
void WriteEight(char* at, std::uint32_t v) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  WritePair(at, high / 100);
  WritePair(at + 2, high % 100);
  WritePair(at + 4, low / 100);
  WritePair(at + 6, low % 100);
}

// Writes v < 10^17 as exactly 17 digits, leading zeros included, ending just before `end`. A
// fixed width has no branches to mispredict; the caller's buffer has room for the zeros.
void WriteSeventeenBefore(char* end, std::uint64_t v) {
  const std::uint64_t high = v / 100000000;
  WriteEight(end - 8, static_cast<std::uint32_t>(v % 100000000));
  WriteEight(end - 16, static_cast<std::uint32_t>(high % 100000000));
  end[-17] = static_cast<char>('0' + high / 100000000);
}

constexpr std::uint64_t kPowersOfTen[18] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000};

// The number of decimal digits of 0 < v < 10^17, from its bit length without a loop.
int DigitCount(std::uint64_t v) {
  const int guess = ((64 - std::countl_zero(v)) * 1233) >> 12;  // floor(log10(2^bits))
  return guess + (v >= kPowersOfTen[guess] ? 1 : 0);
}

// Moves `at`'s 16 characters one place to the right, through a copy so that they may overlap.
void ShiftRightByOne(char* at) {
  char moved[16];
  std::memcpy(moved, at, sizeof moved);
  std::memcpy(at + 1, moved, sizeof moved);
}

__extension__ typedef unsigned __int128 Uint128;

// The exact digits of a whole-number double from 2^53 up to below 2^74 at `at`, with the room
// WriteShortest has; returns the end.
char* WriteExactWhole(char* at, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // value = mantissa x 2^shift
  const Uint128 whole = static_cast<Uint128>(mantissa) << shift;
  constexpr std::uint64_t kTen16 = 10000000000000000;
  const auto high = static_cast<std::uint64_t>(whole / kTen16);
  const auto low = static_cast<std::uint64_t>(whole % kTen16);
  // The low 16 digits, then the high ones over the zero that leads them.
  const int n = high == 0 ? 0 : DigitCount(high);
  WriteSeventeenBefore(at + n + 16, low);
  if (n > 0) WriteSeventeenBefore(at + n, high);
  return at + n + 16;
}

// The text of a finite, nonzero value without its sign at `at`, which has 17 writable characters
// before it and 40 from it; returns the end.
char* WriteShortest(char* at, double value) {
  const ShortestDecimal decimal = ShortestDecimalOf(value);
  const int n = DigitCount(decimal.digits);
  const int e = decimal.exponent;
  const int point = n + e;  // the value is 0.<digits> x 10^point
  const int scientificExponent = point - 1;
  const int shown = std::abs(scientificExponent);
  const int exponentDigits = shown >= 100 ? 3 : 2;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
  const int fixedLength = e >= 0 ? n + e : point > 0 ? n + 1 : 2 - point + n;

  if (fixedLength <= scientificLength) {
    if (point <= 0) {  // 0.0025: fixed is chosen only for at most three zeros after the point
      std::memcpy(at, "0.000000", 8);
      WriteSeventeenBefore(at + 2 - point + n, decimal.digits);
      at[0] = '0';
      at[1] = '.';
      return at + 2 - point + n;
    }
    if (e >= 0) {  // 1200: below 2^53, the shortest digits and zeros are the exact value
      // From 2^53 up, to_chars shows the exact whole number, whose digits may be more than
      // the shortest. Fixed notation is chosen only below 10^22 here, which is below 2^74.
      if (!(std::fabs(value) < 0x1p53)) return WriteExactWhole(at, std::fabs(value));
      WriteSeventeenBefore(at + n, decimal.digits);
      std::memcpy(at + n, "0000000000000000", 16);
      return at + n + e;
    }
    WriteSeventeenBefore(at + n, decimal.digits);
    // 12.5: the digits after the point, at most 16, move one place to make room for it
    ShiftRightByOne(at + point);
    at[point] = '.';
    return at + n + 1;
  }
  // 1.25e-05
  WriteSeventeenBefore(at + 1 + n, decimal.digits);
  at[0] = at[1];
  at[1] = '.';
  char* o = at + (n > 1 ? n + 1 : 1);
  o[0] = 'e';
  o[1] = scientificExponent < 0 ? '-' : '+';
  o += 2;
  if (exponentDigits == 3) {
    *o++ = static_cast<char>('0' + shown / 100);
  }
  WritePair(o, static_cast<std::uint32_t>(shown % 100));
  return o + 2;
}

}  // namespace

char* WriteExactRealText(char* out, double value) {
  // The text std::to_chars gives without a format: the shortest digits that round-trip, in
  // fixed or scientific notation, whichever is shorter (fixed on a tie), in no locale.
  // Infinities and NaN are left to to_chars itself.
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    *out = '0';
    return out + 1;
  }
  if (!(magnitude <= DBL_MAX)) return std::to_chars(out, out + ExactRealTextMax, value).ptr;
  // Written in a scratch buffer with room on both sides, the sign last since the digits may
  // write zeros before them, then copied whole: the text is at most ExactRealTextMax long.
  char scratch[18 + 40];
  char* const digits = scratch + 18;
  const char* const end = WriteShortest(digits, value);
  digits[-1] = '-';
  const char* const start = digits - (value < 0 ? 1 : 0);
  std::memcpy(out, start, ExactRealTextMax);
  return out + (end - start);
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
