// FlushingReal, the WebAssembly build's arithmetic of the step, against this processor's with
// flush-to-zero and denormals-are-zero set, as the native step runs: the same bits for sums,
// differences and products of values around the smallest normal, subnormals among them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "sim/flushing_real.h"
#include "sim/fp_guard.h"

namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A value of either sign whose size is 2^e for e in [low, high), times a random mantissa; a
// quarter of them below the smallest normal.
double Around(std::mt19937_64& random, int low, int high) {
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  const int e = low + static_cast<int>(random() % static_cast<unsigned>(high - low));
  const double size = std::ldexp(mantissa(random), e);
  return random() % 2 == 0 ? size : -size;
}

enum class Op { Add, Subtract, Multiply };

// The operation as this processor does it under the step's environment.
double Hardware(Op op, double a, double b) {
  volatile double x = a;
  volatile double y = b;
  volatile double result = 0.0;
  {
    const StepFpGuard guard;
    switch (op) {
      case Op::Add:
        result = x + y;
        break;
      case Op::Subtract:
        result = x - y;
        break;
      case Op::Multiply:
        result = x * y;
        break;
    }
  }
  return result;
}

double Flushing(Op op, double a, double b) {
  const FlushingReal x = a;
  const FlushingReal y = b;
  switch (op) {
    case Op::Add:
      return Stored(x + y);
    case Op::Subtract:
      return Stored(x - y);
    case Op::Multiply:
      return Stored(x * y);
  }
  return 0.0;
}

void ExpectSame(Op op, double a, double b) {
  const double hardware = Hardware(op, a, b);
  const double flushing = Flushing(op, a, b);
  ASSERT_EQ(Bits(flushing), Bits(hardware))
      << "operation " << static_cast<int>(op) << " of " << a << " (" << std::hex << Bits(a)
      << ") and " << b << " (" << Bits(b) << "): " << flushing << " against " << hardware;
}

bool Flushes() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

TEST(FlushingReal, SumsAndDifferencesFlushAsTheProcessorDoes) {
  if (!Flushes()) GTEST_SKIP() << "the step flushes subnormals only on x86";
  std::mt19937_64 random(36);
  for (int k = 0; k < 200000; ++k) {
    const double a = Around(random, -1080, -1000);
    // Near `a` most of the time, so that the difference cancels into the subnormals.
    const double b =
        k % 2 == 0 ? Around(random, -1080, -1000) : std::nextafter(-a, a) * (1 + k % 3);
    ExpectSame(Op::Add, a, b);
    ExpectSame(Op::Subtract, a, b);
  }
}

TEST(FlushingReal, ProductsFlushAsTheProcessorDoes) {
  if (!Flushes()) GTEST_SKIP() << "the step flushes subnormals only on x86";
  std::mt19937_64 random(35);
  for (int k = 0; k < 200000; ++k) {
    const double a = Around(random, -600, 0);
    const double b = Around(random, -1080, -400);
    ExpectSame(Op::Multiply, a, b);
  }
}

// Products whose exact value lies just below the smallest normal: among the subnormals they
// round up to it, while the processor, rounding with the exponent unbounded, flushes many.
TEST(FlushingReal, ProductsJustBelowTheSmallestNormalFlushAsTheProcessorDoes) {
  if (!Flushes()) GTEST_SKIP() << "the step flushes subnormals only on x86";
  std::mt19937_64 random(34);
  // a below 1, so that b, near DBL_MIN / a, is normal too.
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  int roundedUp = 0;
  int flushed = 0;
  for (int k = 0; k < 200000; ++k) {
    const double a = mantissa(random);
    // b near DBL_MIN / a, a few units either side.
    double b = DBL_MIN / a;
    for (int step = static_cast<int>(random() % 5); step > 0; --step) b = std::nextafter(b, 0.0);
    for (int step = static_cast<int>(random() % 5); step > 0; --step) b = std::nextafter(b, 1.0);
    const double sign = k % 2 == 0 ? 1.0 : -1.0;
    ExpectSame(Op::Multiply, a * sign, b);
    if (std::fabs(a * b) == DBL_MIN) {
      ++roundedUp;
      if (Hardware(Op::Multiply, a, b) == 0.0) ++flushed;
    }
  }
  // The cases that tell the two roundings apart did occur.
  EXPECT_GT(roundedUp, 1000);
  EXPECT_GT(flushed, 100);
}

TEST(FlushingReal, SubnormalOperandsAreReadAsZero) {
  if (!Flushes()) GTEST_SKIP() << "the step flushes subnormals only on x86";
  const double tiny = std::ldexp(1.0, -1060);
  for (const double other : {1.0, -3.5, DBL_MIN, 0.0, -0.0, -tiny}) {
    ExpectSame(Op::Add, tiny, other);
    ExpectSame(Op::Subtract, -tiny, other);
    ExpectSame(Op::Multiply, tiny, other);
    ExpectSame(Op::Multiply, other, -tiny);
  }
}

}  // namespace
