// CRC-32 of a run of bytes: the IEEE 802.3 polynomial, reflected, as zlib, gzip and PNG compute
// it. The saved simulation carries it, so that a byte changed anywhere is found before anything
// is read: it finds every change confined to 32 consecutive bits, and misses others with a
// chance of one in 2^32.
#pragma once

#include <cstdint>
#include <string_view>

std::uint32_t Crc32(std::string_view bytes);
