// Ulf Adams's Ryū method (PLDI 2018): the interval of decimals that round to the double is
// scaled by a 125-bit approximation of a power of five, and digits are dropped while the
// interval's ends still differ. The approximations are exact enough that no case needs a
// bignum at run time; they are computed here, at compile time, from exact powers of five.
#include "slices/shortest_decimal.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1023;
constexpr int kPow5Bits = 125;      // bits kept of each power of five
constexpr int kPow5InvBits = 125;   // bits kept of each inverse power of five
constexpr int kPow5Count = 326;     // 5^0 .. 5^325: the largest needed for the smallest doubles
constexpr int kPow5InvCount = 342;  // 1/5^0 .. 1/5^341: the same for the largest doubles

// The number of bits of 5^e (1 for e = 0): floor(e log2 5) + 1, exact for 0 <= e <= 3528.
constexpr int Pow5Bits(int e) {
  return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359u) >> 19) + 1;
}
// floor(e log10 2), exact for 0 <= e <= 1650.
constexpr int Log10Pow2(int e) {
  return static_cast<int>((static_cast<std::uint32_t>(e) * 78913u) >> 18);
}
// floor(e log10 5), exact for 0 <= e <= 2620.
constexpr int Log10Pow5(int e) {
  return static_cast<int>((static_cast<std::uint32_t>(e) * 732923u) >> 20);
}

// An unsigned integer of up to 32 x 32 bits, enough for 2^1000 and 5^341.
struct Big {
  std::array<std::uint32_t, 32> limb{};  // least significant first

  constexpr void MulSmall(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limb) {
      const std::uint64_t p = static_cast<std::uint64_t>(l) * m + carry;
      l = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
  }
  constexpr int BitLength() const {
    for (int k = static_cast<int>(limb.size()) - 1; k >= 0; --k)
      if (limb[k] != 0) return 32 * k + 32 - std::countl_zero(limb[k]);
    return 0;
  }
  constexpr bool Bit(int n) const { return n >= 0 && ((limb[n / 32] >> (n % 32)) & 1u) != 0; }
  // Divides by d in place (floor).
  constexpr void DivSmall(std::uint32_t d) {
    std::uint64_t rest = 0;
    for (int k = static_cast<int>(limb.size()) - 1; k >= 0; --k) {
      const std::uint64_t part = (rest << 32) | limb[k];
      limb[k] = static_cast<std::uint32_t>(part / d);
      rest = part % d;
    }
  }
};

// A 128-bit table entry, low half first.
using Entry = std::array<std::uint64_t, 2>;

// Bits `from` .. `from + 127` of `value`, as an entry (bits below 0 read as zeros).
constexpr Entry Bits128(const Big& value, int from) {
  Entry e{};
  for (int b = 0; b < 128; ++b)
    if (value.Bit(from + b)) e[b / 64] |= std::uint64_t{1} << (b % 64);
  return e;
}

// Entry i: the top 125 bits of 5^i.
constexpr std::array<Entry, kPow5Count> Pow5Table() {
  std::array<Entry, kPow5Count> table{};
  Big pow;
  pow.limb[0] = 1;
  for (int i = 0; i < kPow5Count; ++i) {
    table[i] = Bits128(pow, pow.BitLength() - kPow5Bits);
    pow.MulSmall(5);
  }
  return table;
}

// Entry i: floor(2^(bits(5^i) - 1 + 125) / 5^i) + 1, a 125- or 126-bit number. With
// D = 2^1000, floor(D / 5^i) comes from the entry before by one division by 5, and
// floor(2^j / 5^i) = floor(floor(D / 5^i) / 2^(1000 - j)), as nested floors of positive
// integers may be merged.
constexpr std::array<Entry, kPow5InvCount> Pow5InvTable() {
  constexpr int kPower = 1000;
  std::array<Entry, kPow5InvCount> table{};
  Big pow;  // 5^i
  pow.limb[0] = 1;
  Big quotient;  // floor(D / 5^i)
  quotient.limb[kPower / 32] = std::uint32_t{1} << (kPower % 32);
  for (int i = 0; i < kPow5InvCount; ++i) {
    const int j = pow.BitLength() - 1 + kPow5InvBits;
    Entry e = Bits128(quotient, kPower - j);
    if (++e[0] == 0) ++e[1];
    table[i] = e;
    pow.MulSmall(5);
    quotient.DivSmall(5);
  }
  return table;
}

constexpr std::array<Entry, kPow5Count> kPow5 = Pow5Table();
constexpr std::array<Entry, kPow5InvCount> kPow5Inv = Pow5InvTable();

// Spot checks against values worked out by hand: 5^0 = 2^0, so its top 125 bits are 2^124; and
// the inverse entry of 5^0 is 2^125 + 1; 5^1 = 101b, whose top 125 bits are 5 x 2^122.
static_assert(kPow5[0] == Entry{0, std::uint64_t{1} << 60});
static_assert(kPow5Inv[0] == Entry{1, std::uint64_t{1} << 61});
static_assert(kPow5[1] == Entry{0, std::uint64_t{5} << 58});

// (m x mul) >> j for 64 <= j < 128, where mul is a 128-bit entry.
inline std::uint64_t MulShift(std::uint64_t m, const Entry& mul, int j) {
  const Uint128 low = static_cast<Uint128>(m) * mul[0];
  const Uint128 high = static_cast<Uint128>(m) * mul[1];
  return static_cast<std::uint64_t>(((low >> 64) + high) >> (j - 64));
}

inline int Pow5Factor(std::uint64_t value) {
  int count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count;
}
inline bool MultipleOfPow5(std::uint64_t value, int p) {
  return Pow5Factor(value) >= p;
}
inline bool MultipleOfPow2(std::uint64_t value, int p) {
  return (value & ((std::uint64_t{1} << p) - 1)) == 0;
}

}  // namespace

ShortestDecimal ShortestDecimalOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t ieeeMantissa = bits & ((std::uint64_t{1} << kMantissaBits) - 1);
  const int ieeeExponent = static_cast<int>((bits >> kMantissaBits) & 0x7FF);

  // The value is m2 x 2^e2, with two more bits of room for the interval's halfway points.
  int e2 = 0;
  std::uint64_t m2 = 0;
  if (ieeeExponent == 0) {
    e2 = 1 - kExponentBias - kMantissaBits - 2;
    m2 = ieeeMantissa;
  } else {
    e2 = ieeeExponent - kExponentBias - kMantissaBits - 2;
    m2 = (std::uint64_t{1} << kMantissaBits) | ieeeMantissa;
  }
  // Round-to-nearest-even reading: an even mantissa owns the interval's ends.
  const bool acceptBounds = (m2 & 1) == 0;

  // The interval (mm, mp) around mv = 4 m2, narrower below at a power of two.
  const std::uint64_t mv = 4 * m2;
  const std::uint64_t mmShift = (ieeeMantissa != 0 || ieeeExponent <= 1) ? 1 : 0;

  // The interval in decimal: vm, vr, vp x 10^e10, cut to integers.
  std::uint64_t vr = 0, vp = 0, vm = 0;
  int e10 = 0;
  bool vmIsTrailingZeros = false;
  bool vrIsTrailingZeros = false;
  if (e2 >= 0) {
    const int q = Log10Pow2(e2) - (e2 > 3 ? 1 : 0);
    e10 = q;
    const int k = kPow5InvBits + Pow5Bits(q) - 1;
    const int i = -e2 + q + k;
    const Entry& mul = kPow5Inv[static_cast<std::size_t>(q)];
    vr = MulShift(4 * m2, mul, i);
    vp = MulShift(4 * m2 + 2, mul, i);
    vm = MulShift(4 * m2 - 1 - mmShift, mul, i);
    if (q <= 21) {
      // At most one of mp, mv and mm is a multiple of 5.
      if (mv % 5 == 0) {
        vrIsTrailingZeros = MultipleOfPow5(mv, q);
      } else if (acceptBounds) {
        vmIsTrailingZeros = MultipleOfPow5(mv - 1 - mmShift, q);
      } else {
        vp -= MultipleOfPow5(mv + 2, q) ? 1 : 0;
      }
    }
  } else {
    const int q = Log10Pow5(-e2) - (-e2 > 1 ? 1 : 0);
    e10 = q + e2;
    const int i = -e2 - q;
    const int k = Pow5Bits(i) - kPow5Bits;
    const int j = q - k;
    const Entry& mul = kPow5[static_cast<std::size_t>(i)];
    vr = MulShift(4 * m2, mul, j);
    vp = MulShift(4 * m2 + 2, mul, j);
    vm = MulShift(4 * m2 - 1 - mmShift, mul, j);
    if (q <= 1) {
      // mv = 4 m2 has at least two trailing zero bits, so the products end in q zeros.
      vrIsTrailingZeros = true;
      if (acceptBounds) {
        vmIsTrailingZeros = mmShift == 1;
      } else {
        --vp;
      }
    } else if (q < 63) {
      vrIsTrailingZeros = MultipleOfPow2(mv, q);
    }
  }

  // Drop digits while the interval still holds a shorter decimal.
  int removed = 0;
  std::uint64_t output = 0;
  if (vmIsTrailingZeros || vrIsTrailingZeros) {
    // The rare case where the cut-off digits are exact zeros and ties must be judged.
    unsigned lastRemovedDigit = 0;
    auto dropDigit = [&] {
      vrIsTrailingZeros &= lastRemovedDigit == 0;
      lastRemovedDigit = static_cast<unsigned>(vr % 10);
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    };
    while (vp / 10 > vm / 10) {
      vmIsTrailingZeros &= vm % 10 == 0;
      dropDigit();
    }
    if (vmIsTrailingZeros) {
      while (vm % 10 == 0) dropDigit();
    }
    // Exactly halfway (...50...0): round to the even digit.
    if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4;
    const bool up = (vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5;
    output = vr + (up ? 1 : 0);
  } else {
    bool roundUp = false;
    if (vp / 100 > vm / 100) {
      // Two digits at a time first: most doubles lose at least two.
      roundUp = vr % 100 >= 50;
      vr /= 100;
      vp /= 100;
      vm /= 100;
      removed += 2;
    }
    while (vp / 10 > vm / 10) {
      roundUp = vr % 10 >= 5;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + ((vr == vm || roundUp) ? 1 : 0);
  }
  return ShortestDecimal{output, e10 + removed};
}
