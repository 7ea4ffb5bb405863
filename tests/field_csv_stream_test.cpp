// A field file's reading once it is open: the limit on its size holds for what the reading
// yields, not only for what was measured before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "scenario/field_csv.h"

namespace {

// A file that grows while it is read, as a stream: measured small before the reading, it yields
// `size` bytes of "0," and counts what it handed out.
class GrowingFile : public std::streambuf {
 public:
  explicit GrowingFile(std::uintmax_t size) : left_(size) {}
  std::uintmax_t HandedOut() const { return handedOut_; }

 protected:
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left_, sizeof chunk_));
    for (std::size_t i = 0; i < n; ++i) chunk_[i] = i % 2 ? ',' : '0';
    left_ -= n;
    handedOut_ += n;
    setg(chunk_, chunk_, chunk_ + n);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  char chunk_[4096];
  std::uintmax_t left_;
  std::uintmax_t handedOut_ = 0;
};

// What was measured before reading is not enough: a file refused by its size is refused by what
// the reading yields too, and the reading stops soon after the limit rather than at the end.
TEST(FieldCsvStream, RefusesAFileThatGrowsPastSixteenMebibytesWhileItIsRead) {
  const struct {
    std::uintmax_t yields;
    bool refusedBySize;
  } cases[] = {
      {kMaxFieldCsvBytes, false}, {kMaxFieldCsvBytes + 1, true}, {4 * kMaxFieldCsvBytes, true}};
  for (const auto& c : cases) {
    GrowingFile file(c.yields);
    std::istream in(&file);
    std::vector<double> values = {42.0};
    const auto error = ReadFieldCsvStream(in, 100, 151, 151, values);
    ASSERT_TRUE(error) << c.yields;
    const bool bySize = error->what.find("16 MiB") != std::string::npos;
    EXPECT_EQ(bySize, c.refusedBySize) << c.yields << ": " << FieldCsvMessage("f.csv", *error);
    if (c.refusedBySize) {
      EXPECT_EQ(error->line, 0);
      EXPECT_LE(file.HandedOut(), kMaxFieldCsvBytes + (1 << 16)) << c.yields;
    }
    EXPECT_EQ(values, std::vector<double>{42.0});
  }
}

}  // namespace
