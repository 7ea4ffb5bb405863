// Takes one step of a started state and prints the build of the step's loops this process chose:
// "portable" or "avx2". The choice is made once a process, so the test of ADS_STEP_KERNEL starts
// this afresh for each value.
#include <cstdio>
#include <memory>

#include "sim/field_state.h"
#include "sim/startup.h"

int main() {
  auto state = std::make_unique<FieldState>();
  ApplyStartupValues(*state);
  state->DepositBlob(75, 75);
  state->TimeStep(SchemeSimpleUpwind);
  std::printf("%s\n", KernelPathName(ActiveKernelPath()));
  return 0;
}
