// Crc32: the bytes folded 64 at a time by carry-less multiplication, four 128-bit lanes at once,
// then reduced to 32 bits (Barrett), as Intel's paper "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (2009) gives it for a reflected CRC; the bytes that do
// not fill 16, and every byte where the processor lacks the instruction, go through sixteen
// tables ("slicing by 16"). The saved simulation's 180 kB take some 30 microseconds.
#include "batch/crc32.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

// tables[0][b]: the remainder of the byte b; tables[k][b]: of b followed by k zero bytes.
constexpr Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
    tables[0][b] = c;
  }
  for (std::size_t k = 1; k < tables.size(); ++k)
    for (std::uint32_t b = 0; b < 256; ++b)
      tables[k][b] = (tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFFu];
  return tables;
}

constexpr Tables kTables = MakeTables();

// Four bytes as a little-endian number, whatever the processor's order.
std::uint32_t Little(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// The register `crc` (not inverted) carried through `size` bytes at `p`, by the tables.
std::uint32_t ByTables(std::uint32_t crc, const unsigned char* p, std::size_t size) {
  const auto& t = kTables;
  for (; size >= 16; p += 16, size -= 16) {
    const std::uint32_t a = crc ^ Little(p);
    const std::uint32_t b = Little(p + 4);
    const std::uint32_t c = Little(p + 8);
    const std::uint32_t d = Little(p + 12);
    crc = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^ t[12][a >> 24] ^
          t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^ t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^
          t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
          t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^ t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
  }
  for (; size > 0; ++p, --size) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFFu];
  return crc;
}

#if defined(__x86_64__)

#define ADS_FOLDING __attribute__((target("pclmul,sse4.1")))

ADS_FOLDING __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times (k's low half, k's high half) onto y: x's 128 bits carried 128 (or 512) bits on.
ADS_FOLDING __m128i Fold(__m128i x, __m128i k, __m128i y) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), y);
}

// The register `crc` carried through `size` bytes at `p`, `size` a multiple of 16, at least 64.
// The constants are the paper's for the reflected polynomial: x^(4*128+64) mod P and
// x^(4*128) mod P for folding 512 bits, x^(128+64) and x^128 for 128 bits, x^64 for 64 to 32,
// then P itself and the Barrett quotient x^64 / P, each bit-reflected and shifted left by one.
ADS_FOLDING std::uint32_t ByFolding(std::uint32_t crc, const unsigned char* p, std::size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  size -= 64;
  for (; size >= 64; p += 64, size -= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, k3k4, Load(p));

  // 128 bits to 64, then to 32 and Barrett's reduction.
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00), _mm_srli_si128(x, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#endif

}  // namespace

std::uint32_t Crc32ByTables(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return ByTables(0xFFFFFFFFu, p, bytes.size()) ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  std::uint32_t crc = 0xFFFFFFFFu;
#if defined(__x86_64__)
  if (size >= 64 && CanFold()) {
    const std::size_t folded = size - size % 16;
    crc = ByFolding(crc, p, folded);
    p += folded;
    size -= folded;
  }
#endif
  return ByTables(crc, p, size) ^ 0xFFFFFFFFu;
}
