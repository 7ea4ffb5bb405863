// LiveView: the displayed picture and its updates.
#include "python/live_view.h"

#include <stdexcept>

#include "python/missing_package.h"

namespace py = pybind11;

// The picture is drawn before IPython is looked for, so a refused picture raises its own error
// first. The view then adds a call to `between` that holds `this`, so the view must outlive every
// later run of those calls.
LiveView::LiveView(const Simulation& simulation, BetweenSteps& between) {
  // The picture first: a simulation busy in another thread is refused before anything is shown.
  py::bytes first(simulation.PicturePng(Simulation::kNotebookScale));
  const py::module_ display = ImportFor("IPython.display", "show()", "python3-ipython");
  // IPython can be importable in a plain interpreter; get_ipython() returns None there, since no
  // shell is running to display in.
  if (py::module_::import("IPython").attr("get_ipython")().is_none())
    throw std::runtime_error(
        "show() displays its picture in IPython or a Jupyter notebook, and this interpreter is "
        "neither; use run() or animate() here");
  using namespace py::literals;
  image_ = display.attr("Image");
  // display_id=True makes display() return a handle whose update() replaces this output in place,
  // instead of adding a new picture below it.
  handle_ = display.attr("display")(image_("data"_a = first), "display_id"_a = true);
  between.Add([this] { Update(); });
}

void LiveView::Offer(const Simulation::Frame& frame) {
  const auto now = Clock::now();
  // Only the run's last frame skips the wait. For example, a frame 40 ms after the last picture
  // made is dropped, so the final state is always shown.
  if (!frame.Last() && now - made_ < BetweenSteps::kEvery) return;
  // The picture is encoded before the lock is taken, so Update never waits on the encoding. A
  // newer picture replaces one not yet shown.
  std::string png = frame.PicturePng(Simulation::kNotebookScale);
  const std::lock_guard<std::mutex> lock(mutex_);
  pending_ = std::move(png);
  made_ = now;
}

void LiveView::Update() {
  std::string png;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Swapping leaves pending_ empty, so the same picture is never sent twice, and an empty string
    // means nothing new.
    png.swap(pending_);
  }
  if (png.empty()) return;
  using namespace py::literals;
  handle_.attr("update")(image_("data"_a = py::bytes(png)));
}

void LiveView::ShowNow(const Simulation& simulation) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ = simulation.PicturePng(Simulation::kNotebookScale);
  }
  Update();
}
