// The printf- and strtod-based doubles to text and back, which the WebAssembly build uses, against
// the standard library's <charconv> here: the same text written and the same text read, for
// values of every size and for texts at the edges of what the general format reads.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chars/real_chars.h"

namespace {

// The reference text: std::to_chars with no format gives the shortest text that reads back to the
// same double, and 400 characters is far more than any such text needs.
std::string Std(double value) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The same value through OwnRealToChars; a refusal is recorded as a test failure, and the text up
// to the returned pointer is still handed back for the comparison.
std::string Own(double value) {
  char text[400];
  const auto result = OwnRealToChars(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

// Reinterprets 64 bits as a double through memcpy; random bits can come out as infinities or NaNs,
// so callers filter them.
double FromBits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Values of every kind: the edges of the range, powers of two and of ten (where the doubles'
// spacing changes), whole numbers beyond 2^53 (written with every digit), and random bits.
std::vector<double> Values() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                0.3,
                                1e-4,
                                1e-5,
                                1e15,
                                1e16,
                                1e22,
                                1e23,
                                123456789012345678.0,
                                1.2345678901234568e20,
                                DBL_MAX,
                                -DBL_MAX,
                                DBL_MIN,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  // Each binary exponent from the smallest denormal to the largest power, with the doubles just
  // below and above it. At e = -1074 the value below is 0.0.
  for (int e = -1074; e <= 1023; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
    values.push_back(std::nextafter(std::ldexp(1.0, e), HUGE_VAL));
  }
  // Powers of ten from the denormal range up to 1e308; whatever double pow returns serves as a
  // value to write.
  for (int e = -323; e <= 308; ++e) values.push_back(std::pow(10.0, e));
  std::mt19937_64 random(36);
  // Random bit patterns cover every exponent evenly; those with an all-ones exponent (infinities
  // and NaNs) are dropped.
  for (int k = 0; k < 40000; ++k) {
    const double value = FromBits(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  // Temperatures as a field holds them.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 10000; ++k) values.push_back(unit(random));
  // Whole numbers near 2^63; values of n above 2^53 round to an even neighbour when converted, so
  // some of these ten repeat.
  for (std::uint64_t n = (1ull << 53) - 5; n < (1ull << 53) + 5; ++n)
    values.push_back(static_cast<double>(n) * 1024.0);
  return values;
}

// The first mismatch stops the test and prints the value's bits in hex through a lambda called on
// the spot. The count check confirms Values produced its expected bulk of roughly 57000 entries.
TEST(RealChars, ShortestTextIsTheStandardLibrarys) {
  int compared = 0;
  for (const double value : Values()) {
    ASSERT_EQ(Own(value), Std(value)) << "bits " << std::hex << [&] {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      return bits;
    }();
    ++compared;
  }
  EXPECT_GT(compared, 50000);
}

TEST(RealChars, FixedTextIsTheStandardLibrarys) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> size(-1e6, 1e6);
  for (int k = 0; k < 5000; ++k) {
    // The first 101 values, 0 to 0.01 in steps of 0.0001, sit near rounding ties at precisions 0
    // to 8; the rest are spread over plus and minus a million.
    const double value = k < 101 ? k * 0.0001 : size(random);
    for (int precision = 0; precision <= 8; ++precision) {
      char own[400];
      char std[400];
      const auto o = OwnRealToCharsFixed(own, own + sizeof own, value, precision);
      const auto s =
          std::to_chars(std, std + sizeof std, value, std::chars_format::fixed, precision);
      ASSERT_EQ(std::string(own, o.ptr), std::string(std, s.ptr)) << value << " " << precision;
    }
  }
}

// 0.125 needs five characters and there are three: the refusal must be value_too_large with the
// pointer at the end, as std::to_chars reports it.
TEST(RealChars, TooLittleRoomIsRefused) {
  char text[3];
  const auto result = OwnRealToChars(text, text + sizeof text, 0.125);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  EXPECT_EQ(result.ptr, text + sizeof text);
}

// One read's outcome: the error, the characters used, and the value left behind.
struct Read {
  std::errc ec;
  std::ptrdiff_t used;
  double value;
};

Read ReadWith(bool own, const std::string& text) {
  // Starting from -7.0 shows whether a failed read left the value untouched; the value is compared
  // even on error, so both readers must leave it alike.
  double value = -7.0;
  const char* first = text.data();
  const auto result =
      own ? OwnRealFromChars(first, first + text.size(), value)
          : std::from_chars(first, first + text.size(), value, std::chars_format::general);
  return {result.ec, result.ptr - first, value};
}

void ExpectSameRead(const std::string& text) {
  const Read own = ReadWith(true, text);
  const Read std = ReadWith(false, text);
  ASSERT_EQ(own.ec, std.ec) << '"' << text << '"';
  ASSERT_EQ(own.used, std.used) << '"' << text << '"';
  // NaNs are matched only as NaNs, since their sign and payload bits are not compared.
  if (std::isnan(std.value)) {
    ASSERT_TRUE(std::isnan(own.value)) << '"' << text << '"';
  } else {
    // Comparing bits rather than values tells 0.0 from -0.0.
    ASSERT_EQ(std::memcmp(&own.value, &std.value, sizeof(double)), 0)
        << '"' << text << "\": " << own.value << " against " << std.value;
  }
}

TEST(RealChars, ReadingIsTheStandardLibrarys) {
  const char* const texts[] = {
      "0",
      "-0",
      "1",
      "+1",
      " 1",
      "1 ",
      "1e",
      "1e+",
      "1e-",
      "1e5",
      "1E5",
      "1e+05",
      "1.",
      ".5",
      "..",
      ".e1",
      ".",
      "-",
      "-.",
      "e5",
      "0x10",
      "0x1p3",
      "inf",
      "-inf",
      "INF",
      "infinity",
      "Infinit",
      "infx",
      "nan",
      "-nan",
      "NaN",
      "nan(12)",
      "nan(",
      "nan(1",
      "nan()",
      "nan(a_b)",
      "1e-400",
      "1e400",
      "-1e400",
      "1e-310",
      "2e-324",
      "3e-324",
      "5e-324",
      "1e-323",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "0.000000000000000000000000000000000000001e-300",
      "00012.50",
      "12,5",
      "1;2",
      "1e5e5",
      "123456789012345678901234567890",
      "9007199254740993",
      "0.1000000000000000055511151231257827",
  };
  for (const char* text : texts) ExpectSameRead(text);
  // Random texts of the characters a number may hold, and a few it may not.
  std::mt19937 random(35);
  // Even-numbered texts draw only from the first 13 characters (digits, the point and both e's);
  // odd-numbered ones add signs, the letters of inf, infinity and nan, brackets, x, underscore and
  // space.
  const std::string alphabet = "0123456789.eE+-nNaAiIfFtTyY()x_ ";
  for (int k = 0; k < 50000; ++k) {
    std::string text;
    // Texts are 1 to 12 characters long.
    const int length = 1 + static_cast<int>(random() % 12);
    for (int c = 0; c < length; ++c)
      text += alphabet[random() % (k % 2 == 0 ? 13 : alphabet.size())];
    ExpectSameRead(text);
  }
}

// Each finite value's own shortest text, read by the own reader, must give back exactly the same
// bits.
TEST(RealChars, ShortestTextReadsBack) {
  for (const double value : Values()) {
    if (!std::isfinite(value)) continue;
    const std::string text = Own(value);
    const Read read = ReadWith(true, text);
    ASSERT_EQ(read.ec, std::errc()) << text;
    ASSERT_EQ(std::memcmp(&read.value, &value, sizeof value), 0) << text;
  }
}

}  // namespace
