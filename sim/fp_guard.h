// Floating-point environment for one step: subnormals flushed to zero (a field that has run for
// a while is full of them, and they slow the arithmetic badly), and the exception flags cleared
// so the step can tell afterwards whether it produced an infinity or a NaN. The caller's
// environment comes back when the guard ends. It also clears the upper vector state, which a
// library's AVX code may have left dirty.
//
// WebAssembly has neither flags nor a flush mode: there the guard does nothing, the step's rows
// flush by hand (sim/step_real.h) and the step looks for a value that is not finite instead.
#pragma once

#include <cfenv>

class StepFpGuard {
 public:
  StepFpGuard();
  ~StepFpGuard();
  StepFpGuard(const StepFpGuard&) = delete;
  StepFpGuard& operator=(const StepFpGuard&) = delete;

#if !defined(__wasm__)
  // True when overflow, an invalid operation or a division by zero happened since the guard
  // began.
  static bool Faulted();

 private:
  std::fexcept_t savedFlags_{};
  unsigned savedCsr_ = 0;
#endif
};
