// FlushingReal: a double whose arithmetic flushes subnormals as x86's does under flush-to-zero
// and denormals-are-zero, which StepFpGuard sets for the native step. WebAssembly has no such
// mode and keeps every subnormal, so that its step gives the native bits where a subnormal can
// arise, its rows run on this type: each value read (denormals-are-zero) and each result of an
// operation (flush-to-zero) below the smallest normal becomes a zero of its sign.
#pragma once

#include <cfloat>
#include <cmath>

// A sum or a difference below the smallest normal is exact, so flushing it afterwards is what the
// processor does. The processor flushes a product whose rounding with an unbounded exponent is
// below the smallest normal, while a product here rounds among the subnormals and may round up
// to the smallest normal where the processor's would not; the product scaled into the normal
// range decides instead.
class FlushingReal {
 public:
  // A value read: a subnormal is read as a zero of its sign.
  FlushingReal(double value) : v_(Flushed(value)) {}  // NOLINT: implicit on purpose

  constexpr double Value() const { return v_; }

  friend FlushingReal operator+(FlushingReal a, FlushingReal b) {
    return Raw(Flushed(a.v_ + b.v_));
  }
  friend FlushingReal operator-(FlushingReal a, FlushingReal b) {
    return Raw(Flushed(a.v_ - b.v_));
  }
  friend FlushingReal operator*(FlushingReal a, FlushingReal b) { return Product(a.v_, b.v_); }
  // A sign change never makes a normal number subnormal.
  friend FlushingReal operator-(FlushingReal a) { return Raw(-a.v_); }
  FlushingReal& operator+=(FlushingReal b) { return *this = *this + b; }

 private:
  struct RawTag {};
  constexpr FlushingReal(double value, RawTag) : v_(value) {}
  static FlushingReal Raw(double value) { return FlushingReal(value, RawTag{}); }

  // The zero is the sign of `x` copied onto 0, not `x` times 0: arithmetic on a subnormal is
  // slow on most processors, and the point here is to keep them out of the step.
  static double Flushed(double x) {
    return (x < DBL_MIN && x > -DBL_MIN) ? std::copysign(0.0, x) : x;
  }
  // The product scaled by 2^64 rounds as a normal number, as the processor rounds the product
  // with its exponent unbounded. Scaling `a` is exact unless it overflows, which needs |a| above
  // 2^960; then `b`, normal or zero, makes the product either zero (and the scaled one not a
  // number, so not tiny) or far above the subnormals.
  static FlushingReal Product(double a, double b) {
    constexpr double kScale = 18446744073709551616.0;  // 2^64
    const double p = a * b;
    const double scaled = (a * kScale) * b;
    const bool tiny = scaled < DBL_MIN * kScale && scaled > -DBL_MIN * kScale;
    return Raw(tiny ? std::copysign(0.0, p) : p);
  }

  double v_;
};

inline FlushingReal Abs(FlushingReal x) {
  return std::fabs(x.Value());
}
inline double Stored(FlushingReal x) {
  return x.Value();
}
// The same for the plain double of the native rows.
inline double Abs(double x) {
  return std::fabs(x);
}
inline double Stored(double x) {
  return x;
}

#if defined(__wasm__) && !defined(ADS_TRY_PLAIN)
using StepReal = FlushingReal;
#else
using StepReal = double;
#endif
