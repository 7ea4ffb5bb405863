// show(): one picture of the simulation displayed in IPython (a notebook's cell output) and
// updated in place as the steps go, through IPython's display updates (no widgets), at most
// about ten times a second.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <mutex>
#include <string>

#include "batch/simulation.h"
#include "python/between_steps.h"

class LiveView {
 public:
  // Displays the present picture, and adds its updates to `between`. Needs the GIL, IPython
  // (ImportError naming Debian's python3-ipython) and an IPython shell or kernel to display in.
  LiveView(const Simulation& simulation, BetweenSteps& between);
  // Makes the frame's picture, when kEvery has passed since the last one or the frame is the
  // run's last. On the stepping thread, without the GIL.
  void Offer(const Simulation::Frame& frame);
  // Shows the latest picture made, if it is not shown yet. Needs the GIL.
  void Update();
  // Shows the simulation's present picture, once its call has stopped. Needs the GIL.
  void ShowNow(const Simulation& simulation);

 private:
  using Clock = std::chrono::steady_clock;
  pybind11::object image_;   // IPython.display.Image
  pybind11::object handle_;  // the displayed picture's DisplayHandle
  std::mutex mutex_;         // guards the two below
  std::string pending_;      // a picture made and not shown yet
  Clock::time_point made_ = Clock::now();
};
