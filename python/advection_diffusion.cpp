// The Python module advection_diffusion: Simulation (batch/simulation.h) exposed to Python. The
// binding holds no rule of the model: it converts values, releases the GIL while steps are taken
// and asks Python about pending signals between them, and turns the simulation's exceptions into
// Python's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QImage>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/call_numbers.h"
#include "batch/simulation.h"
#include "cli/option_table.h"
#include "python/arguments.h"
#include "python/between_steps.h"
#include "python/live_view.h"
#include "python/module_constants.h"
#include "python/never_initialised.h"
#include "python/package_names.h"
#include "python/progress_bar.h"
#include "python/run_series.h"
#include "python/without_gil.h"

namespace py = pybind11;
using arguments::Flag;
using arguments::FlagOf;
using arguments::Number;
using arguments::NumberOf;
using arguments::Path;
using arguments::PathOf;
using arguments::Text;
using arguments::TextOf;
using arguments::Whole;
using arguments::WholeOf;

namespace {

// A call's steps with its progress bar when `progress` is true: `steps(keepGoing)` run as
// WithoutGil runs it, over `total` steps.
template <typename Steps>
int WithProgress(Simulation& sim, bool progress, int total, Steps steps) {
  // Declared before the bar, which is handed it, so it is destroyed after the bar.
  BetweenSteps between;
  const ProgressBar bar(progress, total, sim, between);
  // The steps' own result passes through unchanged: the steps taken.
  return WithoutGil(steps, &between);
}

// The steps a bar counts to for a call's `steps`: its number, or 0 for a value the call itself
// refuses, which it does before the first step.
int BarTotal(const CallValue& steps) {
  // Parses the whole text as a decimal int: "100" gives 100, while "100x" (text left over), "+5"
  // or " 5" (not accepted by from_chars), "-5" or "0" (not positive) and "99999999999" (out of
  // range) all give 0.
  int total = 0;
  const std::string& text = steps.text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), total);
  return error == std::errc() && end == text.data() + text.size() && total > 0 ? total : 0;
}

// One of the state's grids as a read-only numpy view of its used cells, [row, column], kept
// alive by the simulation it views.
py::array GridView(py::object self, const FieldGrid FieldState::* grid) {
  const Simulation& sim = self.cast<const Simulation&>();
  const FieldState& s = sim.State();
  const FieldGrid& g = s.*grid;
  // The grid's rows lie GridSide cells apart in memory while only NX + 1 columns are used, so
  // numpy strides over each row's unused tail: a side of N cells puts rows N * 8 bytes apart.
  const auto stride = static_cast<py::ssize_t>(s.GridSide() * sizeof(double));
  // The shape is (NY + 1, NX + 1); passing `self` as the base makes the array hold a reference to
  // the Python Simulation, which keeps the grid's memory alive for as long as the view exists.
  py::array_t<double> view({static_cast<py::ssize_t>(s.NY + 1), static_cast<py::ssize_t>(s.NX + 1)},
                           {stride, static_cast<py::ssize_t>(sizeof(double))}, &g[0][0], self);
  // Set after construction so that numpy refuses writes through the view; the grid itself still
  // changes as the simulation steps.
  view.attr("flags").attr("writeable") = false;
  return view;
}

// The field: the temperature.
py::array FieldView(py::object self) {
  return GridView(std::move(self), &FieldState::Temp);
}

// The help --help gives for the option `name`: what it does, its values and their ranges, as
// the option table holds them.
std::string HelpOf(std::string_view name) {
  // A linear search of the table; an unknown name gives an empty string, so the docstrings built
  // from it then hold only their own text.
  for (const OptionInfo& info : ProgramOptions())
    if (info.name == name) return std::string(info.help);
  return {};
}

// A picture in Format_RGB888 as a numpy array of shape (height, width, 3).
py::array_t<std::uint8_t> PictureArray(const QImage& picture) {
  const auto height = static_cast<py::ssize_t>(picture.height());
  const auto width = static_cast<py::ssize_t>(picture.width());
  // A fresh C-ordered array, three bytes per pixel, with no padding between rows.
  py::array_t<std::uint8_t> array({height, width, py::ssize_t{3}});
  std::uint8_t* out = array.mutable_data();
  // Copied one row at a time because a QImage pads each scan line to a multiple of four bytes: a
  // width of 151 uses 453 bytes of a 456-byte line. The picture must already be in Format_RGB888;
  // the format is not checked here.
  const auto row = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * row, picture.constScanLine(y), row);
  return array;
}

}  // namespace

// One row of samples(), as a slice's table holds it; outside the anonymous namespace, so that
// help() names its dtype plainly.
struct Sample {
  // The field order and types fix the numpy dtype's layout: three int64 fields, then one float64.
  std::int64_t sample;
  std::int64_t column;
  std::int64_t row;
  double temperature;
};

PYBIND11_MODULE(_core, m) {
  // Paired with package_names::End, which the module's last line calls after every name is
  // defined.
  package_names::Begin(m);
  m.doc() =
      "The advection-diffusion model of the unit square, as the program's window and its batch "
      "runs step it: the same flows, schemes, blobs, slices, sessions and pictures, bit for bit.";
  // Registers the dtype at import, before any array of Sample can be made, which samples() needs.
  PYBIND11_NUMPY_DTYPE(Sample, sample, column, row, temperature);
  module_constants::Add(m);

  // Each register_exception maps one C++ exception type to a new Python exception class that
  // derives from the given built-in; the __doc__ is set on that new class.
  py::register_exception<SimulationOverflow>(m, "StepOverflowError", PyExc_ArithmeticError)
      .attr("__doc__") =
      "A step would overflow: the simulation is as it was after the last step it took. The "
      "message names the step and says which settings avoid it.";
  py::register_exception<SimulationWriteError>(m, "WriteError", PyExc_OSError).attr("__doc__") =
      "A file could not be written: an animation's, or ffmpeg is missing or failed.";
  py::register_exception<SimulationBusy>(m, "BusyError", PyExc_RuntimeError).attr("__doc__") =
      "The simulation is inside a call on another thread (a step, which releases the GIL): "
      "every other call on it but `field` waits for none and raises this (a RuntimeError).";
  // SimulationValueError becomes the built-in ValueError itself rather than a new class, so it
  // needs a translator; any other exception propagates out of this one and is left for pybind11's
  // other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // Rethrowing a null exception_ptr is undefined behaviour, so that case is skipped.
      if (p) std::rethrow_exception(p);
    } catch (const SimulationValueError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  // Held by unique_ptr, pybind11's default holder, which matches the factories below that return
  // unique_ptr.
  py::class_<Simulation>(m, "Simulation",
                         R"(A simulation of the temperature field on the unit square.

Simulation() starts as the window starts: a cold field, the Left To Right flow, the
upwind scheme and no diffusion. Keyword arguments set the rest, in the command line's
words and ranges:

    Simulation(flow="swirl", scheme="lax-wendroff", diffusion=0.0004,
               blob_size="large", blob_temperature=0.8)

A bad value raises ValueError with the command line's message, naming the call's
parameters (diffusion=0.00015: not a step of the diffusion bar; ...), a value of a wrong
type TypeError (diffusion must be a number (int or float), not bool). Numbers are ints,
floats or numpy scalars (np.float32(0.0004) is 0.0004), whole numbers ints or numpy
integers of any size, paths str, bytes or os.PathLike. A step that would overflow raises
StepOverflowError (an ArithmeticError), a file that cannot be written WriteError (an
OSError).

`field` is a read-only view of the state, with no copy. step(), play(), run(), show() and animate()
release the GIL, so other threads run meanwhile; while one of them runs, any other call on the same
simulation from another thread raises BusyError (a RuntimeError), but for `field`. pickle
(every protocol), copy.copy and copy.deepcopy save and restore the whole state (field,
settings, slices, time, steps, the session still to play): the copy steps on bit for bit as
the original, in another process too. The same options step to the same bits as a batch run
of the program.)")
      .def(py::init([](const std::optional<Text>& flow, const std::optional<Text>& scheme,
                       const std::optional<Number>& diffusion, const std::optional<Text>& blobSize,
                       const std::optional<Number>& blobTemperature) {
             // Each setter runs only for an argument that was given, in this order; the first one
             // that throws ends construction, and the unique_ptr frees the partly set simulation.
             // The names passed to TextOf and NumberOf are the Python parameters' names, which the
             // messages quote.
             auto sim = std::make_unique<Simulation>();
             if (flow) sim->SetFlow(TextOf(*flow, "flow"));
             if (scheme) sim->SetScheme(TextOf(*scheme, "scheme"));
             if (diffusion) sim->SetDiffusion(NumberOf(*diffusion, "diffusion"));
             if (blobSize) sim->SetBlobSize(TextOf(*blobSize, "blob_size"));
             if (blobTemperature)
               sim->SetBlobTemperature(NumberOf(*blobTemperature, "blob_temperature"));
             return sim;
           }),
           py::kw_only(), py::arg("flow") = py::none(), py::arg("scheme") = py::none(),
           py::arg("diffusion") = py::none(), py::arg("blob_size") = py::none(),
           py::arg("blob_temperature") = py::none())
      .def_static(
          "from_options",
          [](const py::object& options) {
            // The Python sequence is converted first; the whole scenario is then built by
            // Simulation's constructor.
            return std::make_unique<Simulation>(arguments::OptionsOf(options, "options"));
          },
          py::arg("options"),
          R"(A simulation from the command line's scenario and session options, e.g.
["--flow", "swirl", "--deposit", "40,75", "--at", "100", "--deposit", "75,75"]:
the actions before the first --at are played at once, the rest as step() reaches them.)")
      .def_static(
          "from_session",
          [](const Path& path) { return Simulation::FromSession(PathOf(path, "path")); },
          py::arg("path"),
          R"(A simulation that plays the session file at `path`, as --play does: each
action at its own --at step as step() goes. A fault names the file and its line.)")
      .def(
          "deposit",
          [](Simulation& sim, const Whole& x, const Whole& y) {
            // Both coordinates are converted before Deposit is called, so a bad x or y leaves the
            // field unchanged.
            sim.Deposit(WholeOf(x, "x"), WholeOf(y, "y"));
          },
          py::arg("x"), py::arg("y"),
          (HelpOf("--deposit") + " A square of blob_temperature, its side set by blob_size. "
                                 "ValueError outside the grid.")
              .c_str())
      .def(
          "slice",
          [](Simulation& sim, const Whole& x0, const Whole& y0, const Whole& x1, const Whole& y1) {
            // Returns the slot that OpenSlice chose, which close_slice and samples then take.
            return sim.OpenSlice(WholeOf(x0, "x0"), WholeOf(y0, "y0"), WholeOf(x1, "x1"),
                                 WholeOf(y1, "y1"));
          },
          py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"),
          (HelpOf("--slice") + " Returns the slot. ValueError for one slice too many or an end "
                               "outside the grid.")
              .c_str())
      .def(
          "close_slice",
          [](Simulation& sim, const Whole& slot) { sim.CloseSlice(WholeOf(slot, "slot")); },
          py::arg("slot"),
          (HelpOf("--close-slice") + " ValueError for a slot with no slice open.").c_str())
      .def(
          "load_field",
          [](Simulation& sim, const py::object& field) {
            // FieldOf gives either a path, held as a CallValue, or the array's values.
            auto given = arguments::FieldOf(field, "field");
            if (const auto* path = std::get_if<CallValue>(&given)) {
              sim.LoadField(*path);
              return;
            }
            const auto& values = std::get<arguments::FieldValues>(given);
            // An empty FieldValues, or one that does not have two dimensions, is refused before
            // the simulation is touched.
            if (!values || values.ndim() != 2)
              throw SimulationValueError("a field is a path or a 2-D array of numbers");
            // Rows are shape(0) and columns shape(1), which matches the [row, column] reading.
            sim.LoadFieldValues(values.data(), static_cast<std::size_t>(values.shape(0)),
                                static_cast<std::size_t>(values.shape(1)));
          },
          py::arg("field"),
          ("Replace the field from a path, checked as --field checks it (--field: " +
           HelpOf("--field") +
           "), or from an array of that shape of finite real numbers (floats or ints of any "
           "width, or nested lists), read [row, column] as it is indexed, whatever its order or "
           "strides. ValueError for another shape, a value that is not finite, or a file "
           "--field would refuse (its message names it); TypeError for a complex, bool, "
           "string, object or masked array.")
              .c_str())
      .def(
          "step",
          [](Simulation& sim, const Whole& steps, const Flag& progress) {
            // CallSteps turns the value into the step count and refuses one outside its range
            // before any step; n is both the bar's total and the number of steps asked for.
            const int n = CallSteps(WholeOf(steps, "steps"));
            // The lambda runs with the GIL released, so it touches only the C++ simulation and the
            // keepGoing it is handed.
            return WithProgress(sim, FlagOf(progress, "progress"), n,
                                [&](const KeepGoing& keepGoing) { return sim.Step(n, keepGoing); });
          },
          py::arg("steps") = 1, py::kw_only(), py::arg("progress") = false,
          R"(Take `steps` steps, as the window's ticks take them, each followed by the session's
actions due then; returns the steps taken. The GIL is released meanwhile, and an
interrupt (KeyboardInterrupt) stops the steps within about 0.1 s, the state whole at
the last step taken. A step that would overflow raises StepOverflowError, the state
as it was before it; `steps` outside 0 to 2147483647 raises ValueError. progress=True
shows a tqdm bar of the steps (python3-tqdm), updated at most ten times a second. While it runs,
other threads' calls on this simulation raise BusyError, but for `field`.)")
      .def(
          "play",
          [](Simulation& sim, const Flag& progress) {
            // The total is read before Play starts: the steps from now to the session's last
            // action.
            return WithProgress(sim, FlagOf(progress, "progress"), sim.StepsToSessionEnd(),
                                [&](const KeepGoing& keepGoing) { return sim.Play(keepGoing); });
          },
          py::kw_only(), py::arg("progress") = false,
          "Step to the session's last --at; returns the steps taken. progress=True as for "
          "step().")
      .def(
          "animate",
          [](Simulation& sim, const Path& path, const Whole& steps, const Whole& every,
             const Whole& fps, const Whole& scale, const Flag& force, const Flag& progress) {
            // Every argument is converted before any step, so a value of the wrong type raises
            // with the simulation untouched; the step count is kept as its CallValue, which
            // Animate itself checks.
            AnimationRequest request;
            request.path = PathOf(path, "path");
            request.steps = WholeOf(steps, "steps");
            request.every = WholeOf(every, "every");
            request.fps = WholeOf(fps, "fps");
            request.scale = WholeOf(scale, "scale");
            request.force = FlagOf(force, "force");
            // The bar's total comes from the raw steps text and is 0 for a count Animate will
            // refuse; the count Animate returns is discarded.
            WithProgress(
                sim, FlagOf(progress, "progress"), BarTotal(request.steps),
                [&](const KeepGoing& keepGoing) { return sim.Animate(request, keepGoing); });
            // Returns the path as the call received it, not the converted request.path.
            return path.value;
          },
          py::arg("path"), py::arg("steps"), py::arg("every"), py::kw_only(), py::arg("fps") = 0,
          py::arg("scale") = 0, py::arg("force") = false, py::arg("progress") = false,
          R"(Take `steps` steps and write the animation --animation writes: a frame of the present
state, then every `every` steps and at the last step. The format comes from the name
(.mkv, .mp4, .webm, ...); fps and scale are --fps and --scale (0: their defaults).
An existing file is replaced only with force=True. Needs ffmpeg. Returns `path`.
ValueError for a value those options refuse; WriteError when the file cannot be written
or ffmpeg is missing or fails. Stopped by an interrupt or an overflow, it still finishes
a playable file of the frames so far, then raises. progress=True as for step().)")
      .def(
          "run",
          [](Simulation& sim, const Whole& stepsGiven, const Whole& everyGiven,
             const Flag& progress) {
            // Converted and checked before the series or the bar exist.
            const int steps = CallSteps(WholeOf(stepsGiven, "steps"));
            const int every = CallEvery(WholeOf(everyGiven, "every"));
            // Collects each frame Run hands over; it is declared outside the try so the frames
            // gathered so far survive an interrupt.
            RunSeries series;
            BetweenSteps between;
            // The same bar WithProgress would make, built here so that the series and the
            // interrupted flag share a scope with the try below.
            const ProgressBar bar(FlagOf(progress, "progress"), steps, sim, between);
            bool interrupted = false;
            try {
              WithoutGil(
                  [&](const KeepGoing& keepGoing) {
                    // The callback runs on the stepping thread, once for each frame Run emits:
                    // step 0, every `every` steps and the last step.
                    return sim.Run(steps, every, keepGoing,
                                   [&](const Simulation::Frame& frame) { series.Add(frame); });
                  },
                  &between);
            } catch (py::error_already_set& e) {
              // Ctrl+C during the steps ends the run with the frames so far; any other
              // exception is raised.
              if (!e.matches(PyExc_KeyboardInterrupt)) throw;
              // The flag reaches the dataset, which records it in attrs.
              interrupted = true;
            }
            // Built after the steps, with the GIL held again, from the frames that were collected.
            return series.Dataset(sim, steps, every, interrupted);
          },
          py::arg("steps"), py::arg("every"), py::kw_only(), py::arg("progress") = false,
          R"(Take `steps` steps as step() takes them, and return the field at step 0 of the call,
every `every` steps and at the last step (a batch run's output steps with --every) as an
xarray.Dataset (python3-xarray): temperature(time, y, x) with x and y the cells' positions
in [0, 1], time the simulated time and step the steps taken along it; and the slices'
samples, slice_temperature(time, slot, sample) with the coordinates slice_open(time, slot),
slice_ends(time, slot, end), slice_column and slice_row (NaN and -1 where a slot holds no
slice, or fewer samples). Each frame is a copy. An interrupt (KeyboardInterrupt) ends the run
with the frames so far and the state reached as the last, attrs["interrupted"] set to 1; a
step that would overflow raises StepOverflowError. ValueError as step() and --every give it.
progress=True as for step().)")
      .def(
          "show",
          [](Simulation& sim, const Whole& stepsGiven, const Whole& everyGiven,
             const Flag& progress) {
            const int steps = CallSteps(WholeOf(stepsGiven, "steps"));
            const int every = CallEvery(WholeOf(everyGiven, "every"));
            BetweenSteps between;
            // The live view is made before the bar, so it outlives the bar; its Offer calls come
            // from the stepping thread.
            LiveView view(sim, between);
            const ProgressBar bar(FlagOf(progress, "progress"), steps, sim, between);
            try {
              return WithoutGil(
                  [&](const KeepGoing& keepGoing) {
                    return sim.Run(steps, every, keepGoing,
                                   [&](const Simulation::Frame& frame) { view.Offer(frame); });
                  },
                  &between);
            } catch (...) {
              // Interrupted or stopped by an overflow: the picture shows the state reached.
              view.ShowNow(sim);
              throw;
            }
          },
          py::arg("steps"), py::arg("every") = 1, py::kw_only(), py::arg("progress") = false,
          R"(Take `steps` steps as step() takes them, and show the simulation's picture in IPython
or a notebook (python3-ipython), updated in place every `every` steps, at most about ten
times a second, and at the last step. Interrupted like step(), the picture at the state
reached. Returns the steps taken. progress=True as for step().)")
      .def_property_readonly(
          "field", &FieldView,
          "The temperature, a read-only numpy view of the field's cells, [row, column], "
          "boundary included: no copy, a live view that changes as the simulation steps. Keep "
          "frames as copies: frames.append(sim.field.copy()).")
      .def_property_readonly(
          "u", [](py::object self) { return GridView(std::move(self), &FieldState::VelX); },
          "The flow's velocity along the columns (x, rightward) in each cell, as the step uses "
          "it: a read-only live view like field, [row, column].")
      .def_property_readonly(
          "v", [](py::object self) { return GridView(std::move(self), &FieldState::VelY); },
          "The flow's velocity along the rows (y, downward) in each cell, as the step uses it: "
          "a read-only live view like field, [row, column].")
      .def_property_readonly("dt", &Simulation::NextStepLength,
                             "The next step's length (Δt), as the step computes it from the "
                             "present diffusion and flow: the time it adds.")
      .def_property_readonly("time", &Simulation::Time,
                             "The simulated time: the sum of the steps' lengths.")
      .def_property_readonly("steps", &Simulation::Steps, "The steps taken.")
      .def_property(
          "flow", [](const Simulation& sim) { return std::string(sim.Flow()); },
          [](Simulation& sim, const Text& flow) { sim.SetFlow(TextOf(flow, "flow")); },
          ("The flow, as --flow takes it. " + HelpOf("--flow")).c_str())
      .def_property(
          "scheme", [](const Simulation& sim) { return std::string(sim.Scheme()); },
          [](Simulation& sim, const Text& scheme) { sim.SetScheme(TextOf(scheme, "scheme")); },
          ("The scheme, as --scheme takes it. " + HelpOf("--scheme")).c_str())
      .def_property(
          "diffusion", &Simulation::Diffusion,
          [](Simulation& sim, const Number& diffusion) {
            // A setter converts and checks its value before calling the simulation, so a wrong
            // type leaves the setting as it was.
            sim.SetDiffusion(NumberOf(diffusion, "diffusion"));
          },
          ("The diffusion, as --diffusion takes it. " + HelpOf("--diffusion")).c_str())
      .def_property(
          "blob_size", [](const Simulation& sim) { return std::string(sim.BlobSize()); },
          [](Simulation& sim, const Text& size) { sim.SetBlobSize(TextOf(size, "blob_size")); },
          ("The blob size, as --blob-size takes it. " + HelpOf("--blob-size")).c_str())
      .def_property(
          "blob_temperature", &Simulation::BlobTemperature,
          [](Simulation& sim, const Number& temperature) {
            // Converted like the constructor's blob_temperature keyword, with the same parameter
            // name in any message.
            sim.SetBlobTemperature(NumberOf(temperature, "blob_temperature"));
          },
          ("The temperature a deposit writes, as --blob-temperature takes it. " +
           HelpOf("--blob-temperature"))
              .c_str())
      .def_property_readonly(
          "slices",
          [](const Simulation& sim) {
            // The keys are the slots; only the slices Slices() lists appear, so a closed slot is
            // absent rather than mapped to None.
            py::dict open;
            for (const SliceRecord& r : sim.Slices())
              open[py::int_(r.SliceNo)] = py::make_tuple(r.X0, r.Y0, r.X1, r.Y1);
            return open;
          },
          "The open slices: {slot: (x0, y0, x1, y1)}.")
      .def_property_readonly("session_pending", &Simulation::SessionPending,
                             "Whether the session has actions left to play.")
      .def(
          "samples",
          [](const Simulation& sim, const Whole& slot) {
            // A slot with no open slice raises here, before any array is allocated.
            const std::vector<SliceSample> samples = sim.Samples(WholeOf(slot, "slot"));
            // A one-dimensional array of the registered Sample dtype, with one row per sample.
            py::array_t<Sample> out(static_cast<py::ssize_t>(samples.size()));
            auto rows = out.mutable_unchecked<1>();
            // The sample field is the index from 0, so the third sample holds 2; column and row
            // are widened to int64.
            for (std::size_t k = 0; k < samples.size(); ++k)
              rows(static_cast<py::ssize_t>(k)) =
                  Sample{static_cast<std::int64_t>(k), std::int64_t{samples[k].cell.column},
                         std::int64_t{samples[k].cell.row}, samples[k].temperature};
            return out;
          },
          py::arg("slot"),
          "The samples of the slice in `slot`, as its CSV table holds them: a numpy structured "
          "array with the fields sample, column, row and temperature (s[\"temperature\"]). "
          "ValueError when no slice is open there.")
      .def(
          "picture",
          [](const Simulation& sim, const Whole& scale) {
            // CallScale checks that the scale is 1 to 8; each call renders a new picture and
            // copies it into a new array.
            return PictureArray(sim.Picture(CallScale(WholeOf(scale, "scale"))));
          },
          py::arg("scale") = 1,
          "The field picture as a batch run's PNG holds it, magnified `scale` times: numpy "
          "uint8 of shape (height, width, 3), red, green, blue: a new array each call. `scale` "
          "is 1 to 8, as --scale; ValueError otherwise.")
      .def(
          "_repr_png_",
          [](const Simulation& sim) {
            // PNG bytes at the notebook scale, returned to Python as bytes.
            return py::bytes(sim.PicturePng(Simulation::kNotebookScale));
          },
          "The field picture as PNG bytes at scale 3 (453 pixels across), which a notebook shows "
          "as the cell's value.")
      .def(py::pickle(
          [](const Simulation& sim) { return py::bytes(sim.Save()); },
          [](const py::bytes& saved) { return Simulation::Restore(std::string_view(saved)); }))
      .def(
          "__reduce__",
          [](const py::object& self) {
            // copyreg.__newobj__(cls) is cls.__new__(cls), which __setstate__ then fills: a
            // form every protocol holds (from 2 on as its NEWOBJ), naming the class alone.
            return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"),
                                  py::make_tuple(py::type::of(self)),
                                  py::bytes(self.cast<const Simulation&>().Save()));
          },
          "What pickle and copy save, in every protocol: the class and the saved state, which "
          "__setstate__ restores.")
      .def("__repr__", [](const Simulation& sim) {
        // std::to_string would round a double to six decimals, so diffusion and time go through
        // ExactRealText; only the whole step count uses to_string.
        return "<Simulation flow=" + std::string(sim.Flow()) +
               " scheme=" + std::string(sim.Scheme()) +
               " diffusion=" + ExactRealText(sim.Diffusion()) +
               " steps=" + std::to_string(sim.Steps()) + " time=" + ExactRealText(sim.Time()) + ">";
      });
  // Runs after the class is defined, because it reads m.attr("Simulation").
  never_initialised::Install(m.attr("Simulation"), kNeverInitialised);
  WaitAtPythonExit();

  // Last, after every name is defined.
  package_names::End(m);
}
