// Which build of the step's loops runs. The loops are one piece of source compiled twice: for
// the baseline x86-64 instruction set (SSE2, two doubles a vector) and for AVX2 (four doubles a
// vector). The step picks the AVX2 build once, at the first step, when the processor and the
// operating system support it. Neither build contracts a multiply and an add into one rounding
// or reorders a sum, so both give the same bits on every cell.
#pragma once

enum class KernelPath { Portable, Avx2 };

// The environment variable that can force the portable loops: ADS_STEP_KERNEL=portable.
inline constexpr const char* kKernelPathVariable = "ADS_STEP_KERNEL";

// What the AVX2 build needs from the processor and the operating system.
struct ProcessorFeatures {
  bool avx = false;         // the processor has AVX (CPUID leaf 1, ECX bit 28)
  bool avx2 = false;        // the processor has AVX2 (CPUID leaf 7, EBX bit 5)
  bool osSavesYmm = false;  // the operating system has enabled XGETBV (OSXSAVE) and saves both
                            // the SSE and the upper AVX halves of the registers (XCR0 bits 1, 2)
};

// The features of the processor this runs on. All false off x86.
ProcessorFeatures DetectProcessorFeatures();

// True when a processor with these features can run the AVX2 build. Its code is made of AVX and
// AVX2 instructions, so it needs both (a virtual machine can report AVX2 with AVX masked), and
// without the operating system saving the 256-bit registers a context switch would lose their
// upper halves.
bool CanRunAvx2Build(const ProcessorFeatures& features);

// True when this processor can run the given build of the loops. The portable one always can.
bool KernelPathAvailable(KernelPath path);

// The build FieldState::TimeStep uses in this process, chosen at the first call and kept.
KernelPath ActiveKernelPath();

// The choice ActiveKernelPath makes, given the value of ADS_STEP_KERNEL (null when unset) and
// whether the processor can run the AVX2 build: AVX2 when it can, unless the variable says
// "portable".
KernelPath ChooseKernelPath(const char* setting, bool hasAvx2);

// "portable" or "avx2".
const char* KernelPathName(KernelPath path);
