// run(): the frames a Simulation::Run hands over, kept on the stepping thread without the GIL,
// and the xarray.Dataset made of them once the steps are over.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <vector>

#include "batch/simulation.h"

class RunSeries {
 public:
  // Needs the GIL: imports xarray first, so that a missing one is known before any step
  // (ImportError naming Debian's python3-xarray).
  RunSeries();
  // A copy of the frame's field, time and slices. Without the GIL.
  void Add(const Simulation::Frame& frame);
  // The frames as a Dataset (see docs/python.md), with the run's `steps`, `every` and whether
  // it was `interrupted` as attributes. Needs the GIL.
  pybind11::object Dataset(const Simulation& simulation, int steps, int every, bool interrupted);

 private:
  // A slice open at one frame: its slot, ends and samples.
  struct SliceFrame {
    int frame;
    int slot;
    std::array<std::int64_t, 4> ends;
    std::vector<SliceSample> samples;
  };

  pybind11::module_ xarray_;
  std::vector<std::int64_t> steps_;
  std::vector<double> times_;
  std::vector<double> fields_;  // the frames' fields, one after another, row-major
  std::vector<SliceFrame> slices_;
};
