// Valid field files damaged at random: whatever the bytes, the parser either reads finite values
// or names one fault at a place that exists, and reads nothing outside the text it is given.
// Under the sanitizers, each text lies in a heap block of exactly its size, so a read past its
// end is caught.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/byte_edits.h"
#include "tests/field_csv_fixture.h"

namespace {

// One to four random edits: a bit flipped, a byte overwritten, inserted or deleted, or the text
// cut short. Inserted and written bytes are mostly the ones the format gives meaning to.
std::string Mutated(std::string text, std::mt19937& gen) {
  static constexpr char kBytes[] = {',',  '\n',   '\r',   '.',    'e',    '-', '+', ' ', '\t',
                                    '\0', '\xFF', '\xEF', '\xBB', '\xBF', 'n', 'i', '0', '9'};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(gen); };
  auto byte = [&] {
    return pick(3) == 0 ? static_cast<char>(pick(255)) : kBytes[pick(std::size(kBytes) - 1)];
  };
  const std::size_t edits = 1 + pick(3);
  for (std::size_t k = 0; k < edits; ++k) {
    const std::size_t at = pick(text.size());  // text.size() itself: the end
    EditBytes(text, pick(kByteEditKinds), at, pick, byte);
  }
  return text;
}

struct Outcomes {
  int accepted = 0;
  int refused = 0;
};

// Parses `text` from a heap block of exactly its size and checks what comes back.
void CheckOne(const std::string& text, int rows, int columns, Outcomes& outcomes) {
  const std::unique_ptr<char[]> block(new char[text.size()]);
  std::copy(text.begin(), text.end(), block.get());
  std::vector<double> values;
  const auto error =
      ParseFieldCsv(std::string_view(block.get(), text.size()), rows, columns, values);
  if (!error) {
    ++outcomes.accepted;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(rows) * columns);
    for (const double v : values) ASSERT_TRUE(std::isfinite(v)) << v;
    return;
  }
  ++outcomes.refused;
  ASSERT_TRUE(values.empty());
  ASSERT_GE(error->line, 0);
  ASSERT_LE(error->line, rows + 1);
  ASSERT_GE(error->column, 0);
  ASSERT_LE(error->column, columns + 1);
  if (error->column > 0) {
    ASSERT_GT(error->line, 0);
  }
  ASSERT_FALSE(error->what.empty());
  ASSERT_EQ(error->what.find_first_of("\r\n"), std::string::npos) << error->what;
  ASSERT_LT(error->what.size(), 120u) << error->what;
}

TEST(ParseFieldCsv, SurvivesRandomDamage) {
  const struct {
    int rows;
    int columns;
    int trials;
  } grids[] = {{5, 4, 4000}, {1, 1, 1000}, {151, 151, 60}};
  std::mt19937 gen(424242);
  for (const auto& g : grids) {
    SCOPED_TRACE(std::to_string(g.rows) + " x " + std::to_string(g.columns));
    const std::string valid = FieldCsvText(*SeededField(g.rows, g.columns, 11));
    Outcomes outcomes;
    for (int k = 0; k < g.trials; ++k) {
      const std::string text = Mutated(valid, gen);
      ASSERT_NO_FATAL_FAILURE(CheckOne(text, g.rows, g.columns, outcomes))
          << "trial " << k << ": " << ::testing::PrintToString(text.substr(0, 200));
    }
    // Both outcomes occur, so neither half of the check is idle.
    EXPECT_GT(outcomes.accepted, 0);
    EXPECT_GT(outcomes.refused, g.trials / 2);
  }
}

}  // namespace
