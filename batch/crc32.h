// CRC-32 of a run of bytes: the IEEE 802.3 polynomial, reflected, as zlib, gzip and PNG compute
// it. The saved simulation carries it, so that a byte changed anywhere is found before anything
// is read: it finds every change confined to 32 consecutive bits, and misses others with a
// chance of one in 2^32.
#pragma once

#include <cstdint>
#include <string_view>

// By carry-less multiplication where the processor has it (x86-64's PCLMULQDQ, some 6 GB/s),
// by tables otherwise; the same number either way.
std::uint32_t Crc32(std::string_view bytes);
// By tables alone (sixteen bytes a step, some 2.8 GB/s): the portable way, which tests compare
// the other with.
std::uint32_t Crc32ByTables(std::string_view bytes);
