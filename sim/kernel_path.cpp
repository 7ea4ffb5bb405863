#include "sim/kernel_path.h"

#include <cstdlib>
#include <cstring>

namespace {
bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // True only when the operating system also saves the 256-bit registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
}  // namespace

bool KernelPathAvailable(KernelPath path) {
  static const bool hasAvx2 = ProcessorHasAvx2();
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
