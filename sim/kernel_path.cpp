// Which build of the step's loops runs: the processor's and the system's support for AVX2, the
// setting that overrides the choice, and the choice made at the first step.
#include "sim/kernel_path.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// XGETBV may only run where the operating system has set OSXSAVE; it then reads XCR0, whose
// bits 1 and 2 say that the SSE state and the upper halves of the YMM registers are saved.
bool OsSavesYmmState() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) return false;
  unsigned low = 0, high = 0;
  // The instruction rather than the _xgetbv intrinsic, which needs the xsave target.
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (low & 0x6u) == 0x6u;
}
#endif

}  // namespace

ProcessorFeatures DetectProcessorFeatures() {
  ProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  // libgcc already answers false for AVX and AVX2 where the operating system does not save the
  // YMM state; the choice checks that state itself as well rather than rely on it.
  __builtin_cpu_init();
  features.avx = __builtin_cpu_supports("avx");
  features.avx2 = __builtin_cpu_supports("avx2");
  features.osSavesYmm = OsSavesYmmState();
#endif
  return features;
}

bool CanRunAvx2Build(const ProcessorFeatures& features) {
  return features.avx && features.avx2 && features.osSavesYmm;
}

bool KernelPathAvailable(KernelPath path) {
  static const bool hasAvx2 = CanRunAvx2Build(DetectProcessorFeatures());
  return path == KernelPath::Portable || hasAvx2;
}

KernelPath ChooseKernelPath(const char* setting, bool hasAvx2) {
  if (setting != nullptr && std::strcmp(setting, "portable") == 0) return KernelPath::Portable;
  return hasAvx2 ? KernelPath::Avx2 : KernelPath::Portable;
}

KernelPath ActiveKernelPath() {
  static const KernelPath active =
      ChooseKernelPath(std::getenv(kKernelPathVariable), KernelPathAvailable(KernelPath::Avx2));
  return active;
}

const char* KernelPathName(KernelPath path) {
  return path == KernelPath::Avx2 ? "avx2" : "portable";
}
