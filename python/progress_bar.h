// progress=True: a tqdm bar of a call's steps (tqdm.auto, so that a notebook shows its own kind
// of bar), moved to the simulation's steps by the hook between steps and closed when the call
// ends, however it ends. Every member needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "batch/simulation.h"
#include "python/between_steps.h"

class ProgressBar {
 public:
  // A bar of `total` steps from the simulation's present steps, its updates added to `between`;
  // none when `shown` is false. ImportError naming Debian's python3-tqdm without tqdm.
  ProgressBar(bool shown, int total, const Simulation& simulation, BetweenSteps& between);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

 private:
  // The bar moved to the steps taken so far.
  void Update();

  const Simulation& simulation_;
  int start_;
  int shown_ = 0;  // the steps the bar shows
  pybind11::object bar_;
};
