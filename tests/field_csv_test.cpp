// The field's CSV text: what the writer writes, that it reads back bit for bit, and the forms
// the parser takes and the faults it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/field_csv_fixture.h"

namespace {

// NX and NY are the last used column and row, so NX = 3 and NY = 1 give two lines of four values.
// Each value is written in its shortest form that reads back: 1e-05 rather than 0.00001, -0 with
// its sign, and 5e-324 for the smallest subnormal.
TEST(FieldCsvText, WritesRowsAsLinesAndColumnsAsValuesInShortestForm) {
  auto s = std::make_unique<FieldState>();
  s->NX = 3;
  s->NY = 1;
  const double row0[] = {0.0, 0.25, -1.5, 1e-05};
  const double row1[] = {1.0 / 3.0, 0.1, -0.0, 5e-324};
  for (int c = 0; c < 4; ++c) {
    s->Temp[0][c] = row0[c];
    s->Temp[1][c] = row1[c];
  }
  s->Temp[0][4] = 7.0;  // beyond the used cells: not written
  // Row 2 is one past NY = 1, so this cell checks that rows beyond the used ones are left out, as
  // column 4 does for columns.
  s->Temp[2][0] = 7.0;
  EXPECT_EQ(FieldCsvText(*s),
            "0,0.25,-1.5,1e-05\n"
            "0.3333333333333333,0.1,-0,5e-324\n");
}

// Random 64-bit patterns taken as doubles reach subnormals, negatives and extreme exponents that
// ordinary arithmetic values seldom reach.
TEST(FieldCsvText, ReadsBackAsTheSameBits) {
  auto s = std::make_unique<FieldState>();
  s->NX = s->NY = 150;
  std::mt19937_64 gen(20240611);
  for (int r = 0; r <= s->NY; ++r)
    for (int c = 0; c <= s->NX; ++c) {
      double v;
      // Redraws while the pattern is an infinity or a NaN, about one draw in 2048 (an exponent of
      // all ones), since the writer is given finite values only.
      do v = std::bit_cast<double>(gen());
      while (!std::isfinite(v));
      s->Temp[r][c] = v;
    }
  const double awkward[] = {0.1,      1e-300,  -0.0,      DBL_TRUE_MIN, 1.0 / 3.0, DBL_MAX,
                            -DBL_MAX, DBL_MIN, 0.1 + 0.2, 0.0,          1e22,      -5e-324};
  // The awkward values go on an anti-diagonal, Temp[k][150 - k], so each takes its own row and
  // column. For example, k = 0 lands at row 0, column 150, and k = 11 at row 11, column 139.
  for (std::size_t k = 0; k < std::size(awkward); ++k) s->Temp[k][150 - k] = awkward[k];

  const std::string text = FieldCsvText(*s);
  // Every one of the 151 lines ends in '\n', and each line has 150 commas between its 151 values,
  // which makes 22,650 commas.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 151);
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 151 * 150);
  std::vector<double> values;
  const auto error = ParseFieldCsv(text, 151, 151, values);
  // The message after << is evaluated only when the assertion fails, that is when `error` holds a
  // fault, so dereferencing it there is sound.
  ASSERT_FALSE(error) << error->line << "," << error->column << ": " << error->what;
  EXPECT_EQ(Bits(values), Bits(UsedTemp(*s)));

  // Writing the parsed values out again must give the same text, so writing, parsing and writing
  // again changes nothing.
  auto back = std::make_unique<FieldState>();
  back->NX = back->NY = 150;
  SetTemp(*back, values);
  EXPECT_EQ(FieldCsvText(*back), text);
}

// Every value as long as a value's text can be: the text is written in place into room made for
// the longest, which this fills to the last character (AddressSanitizer sees a write past it).
TEST(FieldCsvText, HoldsAFieldOfTheLongestValues) {
  // -DBL_MIN written shortest takes 24 characters: a sign, 17 significant digits, a point and
  // "e-308".
  const double longest = -2.2250738585072014e-308;
  const std::string value = "-2.2250738585072014e-308";
  std::vector<double> values(151 * 151, longest);
  std::string expected;
  for (int r = 0; r < 151; ++r)
    for (int c = 0; c < 151; ++c) expected += value + (c < 150 ? "," : "\n");
  std::string text;
  // Writes the values, given as a row-major pointer with the row and column counts, into `text`,
  // which is reused from call to call.
  FieldCsvTextInto(values.data(), 151, 151, text);
  EXPECT_EQ(text, expected);
  // The buffer kept from a longer text serves a shorter one, and the other way round.
  values.assign(values.size(), 0.5);
  FieldCsvTextInto(values.data(), 151, 151, text);
  // 0.5 is written as "0.5" plus a separator, so each value takes 4 bytes: 151 * 151 * 4 = 91,204
  // bytes.
  EXPECT_EQ(text.size(), std::size_t{151 * 151 * 4});
  values.assign(values.size(), longest);
  FieldCsvTextInto(values.data(), 151, 151, text);
  EXPECT_EQ(text, expected);
}

// NX = 2 and NY = 1 give two rows of three used cells, so six values fill them row-major and the
// value 3 lands at [1][0].
TEST(SetTemp, FillsTheUsedCellsRowMajorAndRefusesAWrongCount) {
  auto s = std::make_unique<FieldState>();
  s->NX = 2;
  s->NY = 1;
  // Sentinels just outside the used cells must keep their 9.0 after the copy.
  s->Temp[0][3] = s->Temp[2][0] = 9.0;
  SetTemp(*s, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(s->Temp[0][2], 2.0);
  EXPECT_EQ(s->Temp[1][0], 3.0);
  EXPECT_EQ(s->Temp[1][2], 5.0);
  EXPECT_EQ(s->Temp[0][3], 9.0);
  EXPECT_EQ(s->Temp[2][0], 9.0);
  // Five values and seven values both miss the six cells and throw.
  EXPECT_THROW(SetTemp(*s, {7, 7, 7, 7, 7}), std::invalid_argument);
  EXPECT_THROW(SetTemp(*s, {7, 7, 7, 7, 7, 7, 7}), std::invalid_argument);
  // After the first call Temp[0][0] holds 0, so still finding 0 shows neither refused copy wrote
  // anything.
  EXPECT_EQ(s->Temp[0][0], 0.0) << "a refused copy changes nothing";
}

// One value alone, on a field of one cell: what a value may look like.
TEST(ParseFieldCsv, TakesEveryFormFromCharsReadsWhole) {
  // Covers leading zeros, a point with no digit before or after it, an upper-case E with a signed
  // exponent, and subnormals.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0.25", 0.25},
               {"1e-05", 1e-05},
               {"-0", -0.0},
               {"1", 1.0},
               {"1E+2", 100.0},
               {".5", 0.5},
               {"5.", 5.0},
               {"007", 7.0},
               {"0.30000000000000004", 0.1 + 0.2},
               {"5e-324", DBL_TRUE_MIN},
               {"1.7976931348623157e308", DBL_MAX},
               {"-2.5e-310", -2.5e-310}};
  for (const auto& c : cases) {
    std::vector<double> values;
    // Each text is given its line's '\n' and parsed as a field of one row and one column.
    const auto error = ParseFieldCsv(std::string(c.text) + "\n", 1, 1, values);
    ASSERT_FALSE(error) << c.text << ": " << error->what;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(Bits(values), Bits({c.value})) << c.text;
  }
}

// Apart from plain rejections, some texts get a hint: '+' must be dropped, and ';' suggests the
// wrong separator.
TEST(ParseFieldCsv, RefusesAValueThatIsNotOneFiniteNumber) {
  const struct {
    const char* text;
    const char* what;
  } cases[] = {{"abc", "\"abc\" is not a number"},
               {"0.5x", "\"0.5x\" is not a number"},
               {"1e", "\"1e\" is not a number"},
               {"1.5.2", "\"1.5.2\" is not a number"},
               {"0x10", "\"0x10\" is not a number"},
               {"-", "\"-\" is not a number"},
               {".", "\".\" is not a number"},
               {"+0.5", "\"+0.5\" is not a number: write it without '+'"},
               {"0.5;0.25", "separated by ','"},
               {"nan", "\"nan\" is not a finite number"},
               {"-nan", "is not a finite number"},
               {"NaN", "is not a finite number"},
               {"nan(1)", "is not a finite number"},
               {"inf", "\"inf\" is not a finite number"},
               {"-inf", "is not a finite number"},
               {"infinity", "is not a finite number"},
               {"1e999", "\"1e999\" is beyond the range of a double"},
               {"-1e999", "is beyond the range of a double"},
               {"1e-400", "is beyond the range of a double"},
               {" 0.5", "\" 0.5\" holds a space or a tab"},
               {"0.5 ", "holds a space or a tab"},
               {"\t0.5", "\"\\t0.5\" holds a space or a tab"},
               {"0\r5", "\"0\\r5\" holds a carriage return that does not end its line"}};
  for (const auto& c : cases) {
    std::vector<double> values;
    const auto error = ParseFieldCsv(std::string(c.text) + "\n", 1, 1, values);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->line, 1) << c.text;
    EXPECT_EQ(error->column, 1) << c.text;
    EXPECT_NE(error->what.find(c.what), std::string::npos) << c.text << ": " << error->what;
  }
}

// `text` with line `line` (from 1), taken without its '\n', changed by `edit`.
std::string WithLine(std::string text, int line, const std::function<void(std::string&)>& edit) {
  // The line must exist. The loop skips line - 1 newlines, and the + 1 steps past each one to the
  // next line's first byte.
  std::size_t start = 0;
  for (int k = 1; k < line; ++k) start = text.find('\n', start) + 1;
  // `end` is npos for a last line with no '\n'; substr and replace then clamp the count to the
  // text's end.
  const std::size_t end = text.find('\n', start);
  std::string content = text.substr(start, end - start);
  edit(content);
  return text.replace(start, end - start, content);
}

// `text` with value `column` of line `line` replaced.
std::string WithValue(const std::string& text, int line, int column, const std::string& value) {
  return WithLine(text, line, [&](std::string& content) {
    std::size_t start = 0;
    // Finds the column-th value by skipping column - 1 commas; for the last value find returns
    // npos and the replacement runs to the line's end.
    for (int k = 1; k < column; ++k) start = content.find(',', start) + 1;
    content.replace(start, content.find(',', start) - start, value);
  });
}

// The next search starts after the inserted text. For "\n" to "\r\n" at offset 10, it resumes at
// 12, past the '\n' just written, so it cannot loop on its own output.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Crlf(const std::string& text) {
  return ReplaceAll(text, "\n", "\r\n");
}

// pop_back drops the final '\n', and rfind finds the previous line's end, kept by the + 1. With
// only one line left, npos + 1 wraps to 0 and the result is empty.
std::string WithoutLastLine(std::string text) {
  text.pop_back();
  return text.substr(0, text.rfind('\n') + 1);
}

// The UTF-8 byte order mark, which the parser skips at the start of a file only.
const std::string kBom = "\xEF\xBB\xBF";

// A whole 151 x 151 file with small edits: where the first fault is found and what it says, or
// that the edit is tolerated and every value reads back unchanged.
TEST(ParseFieldCsv, NamesTheFirstFaultOfAFieldFile) {
  using Edit = std::function<std::string(std::string)>;
  const struct {
    const char* name;
    Edit edit;
    int line;
    int column;
    const char* what;  // nullptr: tolerated
  } cases[] = {
      {"as written", [](std::string t) { return t; }, 0, 0, nullptr},
      {"byte order mark", [](std::string t) { return kBom + t; }, 0, 0, nullptr},
      {"CRLF line ends", [](std::string t) { return Crlf(t); }, 0, 0, nullptr},
      {"mixed line ends",
       [](std::string t) {
         // Adds '\r' to only four lines, so LF and CRLF ends are mixed within one file.
         for (int line : {1, 2, 77, 151}) t = WithLine(t, line, [](std::string& s) { s += '\r'; });
         return t;
       },
       0, 0, nullptr},
      {"no last newline",
       [](std::string t) {
         t.pop_back();
         return t;
       },
       0, 0, nullptr},
      {"BOM, CRLF and no last CRLF",
       [](std::string t) {
         // The last '\n' goes before the conversion, so the file ends with no CRLF at all.
         t.pop_back();
         return kBom + Crlf(t);
       },
       0, 0, nullptr},

      {"empty", [](std::string) { return std::string(); }, 0, 0, "the file is empty"},
      {"only a byte order mark", [](std::string) { return kBom; }, 0, 0, "the file is empty"},
      {"a line short", WithoutLastLine, 150, 0, "the file ends after 150 lines, 151 expected"},
      {"a line short, no last newline",
       [](std::string t) {
         // Removes the last line and then its predecessor's newline, leaving 150 lines with no
         // final newline.
         t = WithoutLastLine(t);
         t.pop_back();
         return t;
       },
       150, 0, "the file ends after 150 lines"},
      {"only a newline", [](std::string) { return std::string("\n"); }, 1, 0, "empty line"},
      {"a line too many", [](std::string t) { return t + t.substr(0, t.find('\n') + 1); }, 152, 0,
       "more than 151 lines"},
      {"blank line at the end", [](std::string t) { return t + "\n"; }, 152, 0,
       "blank line after the 151 lines of the field"},
      {"blank CRLF line at the end", [](std::string t) { return Crlf(t) + "\r\n"; }, 152, 0,
       "blank line after the"},
      {"blank line inside",
       [](std::string t) { return WithLine(t, 4, [](std::string& s) { s = "\n" + s; }); }, 4, 0,
       "empty line"},
      {"a value short",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s.resize(s.rfind(',')); }); },
       3, 150, "the line ends after 150 values, 151 expected"},
      {"a value too many",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s += ",0.5"; }); }, 3, 152,
       "more than 151 values"},
      {"decimal comma", [](std::string t) { return WithValue(t, 3, 7, "0,5"); }, 3, 152,
       "more than 151 values; values are separated by ',' and use '.' as the decimal point"},
      {"decimal commas throughout", [](std::string t) { return ReplaceAll(t, ".", ","); }, 1, 152,
       "'.' as the decimal point"},
      {"semicolons",
       [](std::string t) {
         return WithLine(t, 3, [](std::string& s) { s = ReplaceAll(s, ",", ";"); });
       },
       3, 1, "values are separated by ','"},
      {"not a number", [](std::string t) { return WithValue(t, 3, 7, "abc"); }, 3, 7,
       "\"abc\" is not a number"},
      {"NaN", [](std::string t) { return WithValue(t, 151, 151, "nan"); }, 151, 151,
       "not a finite number"},
      {"overflow", [](std::string t) { return WithValue(t, 1, 1, "1e999"); }, 1, 1,
       "beyond the range of a double"},
      {"a space", [](std::string t) { return WithValue(t, 3, 7, "0.5 "); }, 3, 7,
       "holds a space or a tab"},
      {"a space at the end of a line",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s += ' '; }); }, 3, 151,
       "holds a space or a tab"},
      {"empty value", [](std::string t) { return WithValue(t, 3, 7, ""); }, 3, 7, "empty value"},
      {"comma at the start",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s = "," + s; }); }, 3, 1,
       "empty value"},
      {"comma at the end",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s += ','; }); }, 3, 152,
       "the line ends in ','"},
      {"comma at the end instead of the last value",
       [](std::string t) { return WithValue(t, 3, 151, ""); }, 3, 151, "the line ends in ','"},
      {"NUL byte", [](std::string t) { return WithValue(t, 5, 2, std::string("0\0.5", 4)); }, 5, 0,
       "not a text file (it holds the byte 0x00)"},
      {"control byte", [](std::string t) { return WithValue(t, 6, 1, "\x1A"); }, 6, 0,
       "not a text file (it holds the byte 0x1A)"},
      {"DEL byte", [](std::string t) { return WithValue(t, 7, 1, "\x7F"); }, 7, 0,
       "not a text file (it holds the byte 0x7F)"},
      {"a control byte is found before an earlier bad value",
       [](std::string t) { return WithValue(WithValue(t, 2, 1, "abc"), 100, 3, "\x01"); }, 100, 0,
       "not a text file"},
      {"UTF-16",
       [](std::string t) {
         std::string wide = "\xFF\xFE";
         for (const char ch : t) (wide += ch) += '\0';
         return wide;
       },
       1, 0, "not a text file"},
      {"carriage returns alone as line ends",
       [](std::string t) { return ReplaceAll(t, "\n", "\r"); }, 1, 151,
       "holds a carriage return that does not end its line"},
      {"carriage return alone at the end",
       [](std::string t) {
         t.back() = '\r';
         return t;
       },
       151, 151, "carriage return"},
      {"two carriage returns before a newline",
       [](std::string t) { return WithLine(t, 3, [](std::string& s) { s += "\r\r"; }); }, 3, 151,
       "carriage return"},
      {"byte order mark on the second line",
       [](std::string t) { return WithLine(t, 2, [](std::string& s) { s = kBom + s; }); }, 2, 1,
       "is not a number"},
      {"two byte order marks", [](std::string t) { return kBom + kBom + t; }, 1, 1,
       "is not a number"},
      {"the first of two faults on a line",
       [](std::string t) { return WithValue(WithValue(t, 3, 7, "abc"), 3, 2, ""); }, 3, 2,
       "empty value"},
      {"the first of two faulty lines",
       [](std::string t) {
         t = WithValue(t, 5, 1, "abc");
         return WithLine(t, 4, [](std::string& s) { s += ",1"; });
       },
       4, 152, "more than 151 values"},
      {"a long value is cut short",
       [](std::string t) { return WithValue(t, 3, 7, std::string(1000, 'x')); }, 3, 7,
       "\"xxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number"},
  };
  // The `values` vector starts as {42.0} so that a refused text can be seen to leave it untouched.
  const auto field = SeededField(151, 151, 7);
  const std::string valid = FieldCsvText(*field);
  const std::vector<double> expected = UsedTemp(*field);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> values = {42.0};
    const std::string text = c.edit(valid);
    const auto error = ParseFieldCsv(text, 151, 151, values);
    if (!c.what) {
      // As above, the message is built only on failure, when `error` is set.
      ASSERT_FALSE(error) << error->line << "," << error->column << ": " << error->what;
      EXPECT_EQ(Bits(values), Bits(expected));
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_NE(error->what.find(c.what), std::string::npos) << error->what;
    // Every fault message stays on one line and under 120 characters, whatever bytes the text
    // held.
    EXPECT_EQ(error->what.find_first_of("\r\n"), std::string::npos) << error->what;
    EXPECT_LT(error->what.size(), 120u) << error->what;
    EXPECT_EQ(values, std::vector<double>{42.0}) << "a refused text leaves the values alone";
  }
}

TEST(FieldCsvMessage, NamesTheFileThenWhereThenWhat) {
  EXPECT_EQ(FieldCsvMessage("field.csv", {3, 7, "\"1,5\" is not a number"}),
            "field.csv: line 3, value 7: \"1,5\" is not a number");
  // The path is written as given, spaces and all.
  EXPECT_EQ(FieldCsvMessage("/tmp/a b.csv", {152, 0, "more than 151 lines"}),
            "/tmp/a b.csv: line 152: more than 151 lines");
  EXPECT_EQ(FieldCsvMessage("field.csv", {0, 0, "the file is empty"}),
            "field.csv: the file is empty");
}

}  // namespace
