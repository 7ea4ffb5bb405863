// StepFpGuard: the floating-point environment set for a step and given back after it, and the
// check for an infinity or a NaN the step produced.
#include "sim/fp_guard.h"

#include "cpu/upper_state.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#if defined(__wasm__)

StepFpGuard::StepFpGuard() = default;
StepFpGuard::~StepFpGuard() = default;

#else

namespace {
#if defined(__SSE2__)
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
#endif
constexpr int kFaults = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;
}  // namespace

StepFpGuard::StepFpGuard() {
  ClearUpperVectorState();
  std::fegetexceptflag(&savedFlags_, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__SSE2__)
  savedCsr_ = _mm_getcsr();
  _mm_setcsr(savedCsr_ | kFlushToZero | kDenormalsAreZero);
#endif
}

StepFpGuard::~StepFpGuard() {
#if defined(__SSE2__)
  _mm_setcsr(savedCsr_);
#endif
  std::fesetexceptflag(&savedFlags_, FE_ALL_EXCEPT);
}

bool StepFpGuard::Faulted() {
  return std::fetestexcept(kFaults) != 0;
}

#endif
