// ProgressBar: tqdm's bar of a call's steps.
#include "python/progress_bar.h"

#include "python/missing_package.h"

namespace py = pybind11;

ProgressBar::ProgressBar(bool shown, int total, const Simulation& simulation, BetweenSteps& between)
    : simulation_(simulation), start_(simulation.Steps()) {
  if (!shown) return;
  const py::module_ tqdm = ImportFor("tqdm.auto", "progress=True", "python3-tqdm");
  using namespace py::literals;
  bar_ = tqdm.attr("tqdm")("total"_a = total, "unit"_a = "step", "dynamic_ncols"_a = true);
  between.Add([this] { Update(); });
}

void ProgressBar::Update() {
  // Read on the stepping thread between its steps, or once they are over.
  const int done = simulation_.Steps() - start_;
  if (done == shown_) return;
  bar_.attr("update")(done - shown_);
  shown_ = done;
}

ProgressBar::~ProgressBar() {
  if (!bar_) return;
  // Closed with the steps taken, also when the call raised; a fault of the bar's own is not
  // allowed to replace the call's outcome.
  try {
    Update();
    bar_.attr("close")();
  } catch (py::error_already_set& e) {
    e.discard_as_unraisable("closing the progress bar");
  }
}
