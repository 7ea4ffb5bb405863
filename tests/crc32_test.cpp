// Crc32, the saved simulation's checksum: the known answer of CRC-32 (IEEE), and the folded way
// equal to the tables' on every length up to 1,100 bytes and on long runs, from any alignment.
#include "batch/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFFu);
  return bytes;
}

TEST(Crc32, KnownAnswers) {
  EXPECT_EQ(Crc32(""), 0x00000000u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32ByTables("123456789"), 0xCBF43926u);
  // 1 MB of zero bytes and of 0xFF, as zlib's crc32 gives them.
  EXPECT_EQ(Crc32(std::string(1 << 20, '\0')), 0xA738EA1Cu);
  EXPECT_EQ(Crc32(std::string(1 << 20, '\xFF')), 0x956BAC74u);
}

TEST(Crc32, FoldedEqualsTables) {
  const std::string bytes = RandomBytes(300000, 1);
  for (std::size_t size = 0; size <= 1100; ++size)
    for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const std::string_view part = std::string_view(bytes).substr(start, size);
      ASSERT_EQ(Crc32(part), Crc32ByTables(part)) << size << " bytes from " << start;
    }
  for (const std::size_t size : {4096u, 65537u, 182532u, 299999u}) {
    const std::string_view part = std::string_view(bytes).substr(1, size);
    EXPECT_EQ(Crc32(part), Crc32ByTables(part)) << size;
  }
}

}  // namespace
