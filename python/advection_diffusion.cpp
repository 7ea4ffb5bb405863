// The Python module advection_diffusion: Simulation (batch/simulation.h) exposed to Python. The
// binding holds no rule of the model: it converts values, releases the GIL while steps are taken
// and asks Python about pending signals between them, and turns the simulation's exceptions into
// Python's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/simulation.h"
#include "cli/option_table.h"
#include "python/never_initialised.h"
#include "python/without_gil.h"

namespace py = pybind11;

namespace {

// The field as a read-only numpy view of the state's used cells, [row, column], kept alive by
// the simulation it views.
py::array FieldView(py::object self) {
  const Simulation& sim = self.cast<const Simulation&>();
  const FieldState& s = sim.State();
  const auto stride = static_cast<py::ssize_t>(sizeof s.Temp[0]);
  py::array_t<double> view({static_cast<py::ssize_t>(s.NY + 1), static_cast<py::ssize_t>(s.NX + 1)},
                           {stride, static_cast<py::ssize_t>(sizeof(double))}, &s.Temp[0][0], self);
  view.attr("flags").attr("writeable") = false;
  return view;
}

// The help --help gives for the option `name`: what it does, its values and their ranges, as
// the option table holds them.
std::string HelpOf(std::string_view name) {
  for (const OptionInfo& info : ProgramOptions())
    if (info.name == name) return std::string(info.help);
  return {};
}

// A field given as an array: doubles, row after row.
using FieldValues = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A picture in Format_RGB888 as a numpy array of shape (height, width, 3).
py::array_t<std::uint8_t> PictureArray(const QImage& picture) {
  const auto height = static_cast<py::ssize_t>(picture.height());
  const auto width = static_cast<py::ssize_t>(picture.width());
  py::array_t<std::uint8_t> array({height, width, py::ssize_t{3}});
  std::uint8_t* out = array.mutable_data();
  const auto row = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * row, picture.constScanLine(y), row);
  return array;
}

}  // namespace

// One row of samples(), as a slice's table holds it; outside the anonymous namespace, so that
// help() names its dtype plainly.
struct Sample {
  std::int64_t sample;
  std::int64_t column;
  std::int64_t row;
  double temperature;
};

PYBIND11_MODULE(advection_diffusion, m) {
  m.doc() =
      "The advection-diffusion model of the unit square, as the program's window and its batch "
      "runs step it: the same flows, schemes, blobs, slices, sessions and pictures, bit for bit.";
  PYBIND11_NUMPY_DTYPE(Sample, sample, column, row, temperature);

  py::register_exception<SimulationOverflow>(m, "StepOverflowError", PyExc_ArithmeticError)
      .attr("__doc__") =
      "A step would overflow: the simulation is as it was after the last step it took. The "
      "message names the step and says which settings avoid it.";
  py::register_exception<SimulationWriteError>(m, "WriteError", PyExc_OSError).attr("__doc__") =
      "A file could not be written: an animation's, or ffmpeg is missing or failed.";
  py::register_exception<SimulationBusy>(m, "BusyError", PyExc_RuntimeError).attr("__doc__") =
      "The simulation is inside a call on another thread (a step, which releases the GIL): "
      "every other call on it but `field` waits for none and raises this (a RuntimeError).";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const SimulationValueError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  // The name pickles and help() give: the package's, also when this module is inside it.
  const std::string moduleName = py::str(m.attr("__name__"));
  const py::str publicName(moduleName.substr(0, moduleName.find('.')));
  py::class_<Simulation>(m, "Simulation",
                         R"(A simulation of the temperature field on the unit square.

Simulation() starts as the window starts: a cold field, the Left To Right flow, the
upwind scheme and no diffusion. Keyword arguments set the rest, in the command line's
words and ranges:

    Simulation(flow="swirl", scheme="lax-wendroff", diffusion=0.0004,
               blob_size="large", blob_temperature=0.8)

A bad value raises ValueError with the command line's message. A step that would overflow
raises StepOverflowError (an ArithmeticError), a file that cannot be written WriteError (an
OSError).

`field` is a read-only view of the state, with no copy. step(), play() and animate() release
the GIL, so other threads run meanwhile; while one of them runs, any other call on the same
simulation from another thread raises BusyError (a RuntimeError), but for `field`. pickle
(every protocol), copy.copy and copy.deepcopy save and restore the whole state (field,
settings, slices, time, steps, the session still to play): the copy steps on bit for bit as
the original, in another process too. The same options step to the same bits as a batch run
of the program.)")
      .def(py::init([](std::optional<std::string> flow, std::optional<std::string> scheme,
                       std::optional<double> diffusion, std::optional<std::string> blobSize,
                       std::optional<double> blobTemperature) {
             auto sim = std::make_unique<Simulation>();
             if (flow) sim->SetFlow(*flow);
             if (scheme) sim->SetScheme(*scheme);
             if (diffusion) sim->SetDiffusion(*diffusion);
             if (blobSize) sim->SetBlobSize(*blobSize);
             if (blobTemperature) sim->SetBlobTemperature(*blobTemperature);
             return sim;
           }),
           py::kw_only(), py::arg("flow") = py::none(), py::arg("scheme") = py::none(),
           py::arg("diffusion") = py::none(), py::arg("blob_size") = py::none(),
           py::arg("blob_temperature") = py::none())
      .def_static(
          "from_options",
          [](const std::vector<std::string>& options) {
            return std::make_unique<Simulation>(options);
          },
          py::arg("options"),
          R"(A simulation from the command line's scenario and session options, e.g.
["--flow", "swirl", "--deposit", "40,75", "--at", "100", "--deposit", "75,75"]:
the actions before the first --at are played at once, the rest as step() reaches them.)")
      .def_static("from_session", &Simulation::FromSession, py::arg("path"),
                  R"(A simulation that plays the session file at `path`, as --play does: each
action at its own --at step as step() goes. A fault names the file and its line.)")
      .def("deposit", &Simulation::Deposit, py::arg("x"), py::arg("y"),
           (HelpOf("--deposit") + " A square of blob_temperature, its side set by blob_size. "
                                  "ValueError outside the grid.")
               .c_str())
      .def("slice", &Simulation::OpenSlice, py::arg("x0"), py::arg("y0"), py::arg("x1"),
           py::arg("y1"),
           (HelpOf("--slice") + " Returns the slot. ValueError for one slice too many or an end "
                                "outside the grid.")
               .c_str())
      .def("close_slice", &Simulation::CloseSlice, py::arg("slot"),
           (HelpOf("--close-slice") + " ValueError for a slot with no slice open.").c_str())
      .def(
          "load_field",
          [](Simulation& sim, py::object field) {
            if (py::isinstance<py::str>(field) ||
                py::isinstance(field, py::module_::import("os").attr("PathLike"))) {
              sim.LoadField(py::str(py::module_::import("os").attr("fspath")(field)));
              return;
            }
            const auto values = FieldValues::ensure(field);
            if (!values || values.ndim() != 2)
              throw SimulationValueError("a field is a path or a 2-D array of numbers");
            sim.LoadFieldValues(values.data(), static_cast<std::size_t>(values.shape(0)),
                                static_cast<std::size_t>(values.shape(1)));
          },
          py::arg("field"),
          ("Replace the field from a path, checked as --field checks it (--field: " +
           HelpOf("--field") +
           "), or from an array of that shape, [row, column], of finite numbers. ValueError for "
           "another shape, a value that is not finite, or a file --field would refuse (its "
           "message names it).")
              .c_str())
      .def(
          "step",
          [](Simulation& sim, int steps) {
            return WithoutGil(
                [&](const KeepGoing& keepGoing) { return sim.Step(steps, keepGoing); });
          },
          py::arg("steps") = 1,
          R"(Take `steps` steps, as the window's ticks take them, each followed by the session's
actions due then; returns the steps taken. The GIL is released meanwhile, and an
interrupt (KeyboardInterrupt) stops the steps within about 0.1 s, the state whole at
the last step taken. A step that would overflow raises StepOverflowError, the state
as it was before it; fewer than 0 steps raise ValueError. While it runs, other threads'
calls on this simulation raise BusyError, but for `field`.)")
      .def(
          "play",
          [](Simulation& sim) {
            return WithoutGil([&](const KeepGoing& keepGoing) { return sim.Play(keepGoing); });
          },
          "Step to the session's last --at; returns the steps taken.")
      .def(
          "animate",
          [](Simulation& sim, py::object path, int steps, int every, int fps, int scale,
             bool force) {
            AnimationRequest request;
            request.path = py::str(py::module_::import("os").attr("fspath")(path));
            request.steps = steps;
            request.every = every;
            request.fps = fps;
            request.scale = scale;
            request.force = force;
            WithoutGil([&](const KeepGoing& keepGoing) { return sim.Animate(request, keepGoing); });
            return path;
          },
          py::arg("path"), py::arg("steps"), py::arg("every"), py::kw_only(), py::arg("fps") = 0,
          py::arg("scale") = 0, py::arg("force") = false,
          R"(Take `steps` steps and write the animation --animation writes: a frame of the present
state, then every `every` steps and at the last step. The format comes from the name
(.mkv, .mp4, .webm, ...); fps and scale are --fps and --scale (0: their defaults).
An existing file is replaced only with force=True. Needs ffmpeg. Returns `path`.
ValueError for a value those options refuse; WriteError when the file cannot be written
or ffmpeg is missing or fails. Stopped by an interrupt or an overflow, it still finishes
a playable file of the frames so far, then raises.)")
      .def_property_readonly("field", &FieldView,
                             "The temperature, a read-only numpy view of the field's cells, "
                             "[row, column], boundary included: no copy.")
      .def_property_readonly("time", &Simulation::Time,
                             "The simulated time: the sum of the steps' lengths.")
      .def_property_readonly("steps", &Simulation::Steps, "The steps taken.")
      .def_property(
          "flow", [](const Simulation& sim) { return std::string(sim.Flow()); },
          &Simulation::SetFlow, ("The flow, as --flow takes it. " + HelpOf("--flow")).c_str())
      .def_property(
          "scheme", [](const Simulation& sim) { return std::string(sim.Scheme()); },
          &Simulation::SetScheme,
          ("The scheme, as --scheme takes it. " + HelpOf("--scheme")).c_str())
      .def_property("diffusion", &Simulation::Diffusion, &Simulation::SetDiffusion,
                    ("The diffusion, as --diffusion takes it. " + HelpOf("--diffusion")).c_str())
      .def_property(
          "blob_size", [](const Simulation& sim) { return std::string(sim.BlobSize()); },
          &Simulation::SetBlobSize,
          ("The blob size, as --blob-size takes it. " + HelpOf("--blob-size")).c_str())
      .def_property("blob_temperature", &Simulation::BlobTemperature,
                    &Simulation::SetBlobTemperature,
                    ("The temperature a deposit writes, as --blob-temperature takes it. " +
                     HelpOf("--blob-temperature"))
                        .c_str())
      .def_property_readonly(
          "slices",
          [](const Simulation& sim) {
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
          [](const Simulation& sim, int slot) {
            const std::vector<SliceSample> samples = sim.Samples(slot);
            py::array_t<Sample> out(static_cast<py::ssize_t>(samples.size()));
            auto rows = out.mutable_unchecked<1>();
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
          [](const Simulation& sim, int scale) { return PictureArray(sim.Picture(scale)); },
          py::arg("scale") = 1,
          "The field picture as a batch run's PNG holds it, magnified `scale` times: numpy "
          "uint8 of shape (height, width, 3), red, green, blue: a new array each call. `scale` "
          "is 1 to 8, as --scale; ValueError otherwise.")
      .def(
          "_repr_png_", [](const Simulation& sim) { return py::bytes(sim.PicturePng(1)); },
          "The field picture as PNG bytes, which a notebook shows as the cell's value.")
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
        return "<Simulation flow=" + std::string(sim.Flow()) +
               " scheme=" + std::string(sim.Scheme()) +
               " diffusion=" + ExactRealText(sim.Diffusion()) +
               " steps=" + std::to_string(sim.Steps()) + " time=" + ExactRealText(sim.Time()) + ">";
      });
  never_initialised::Install(m.attr("Simulation"), kNeverInitialised);
  WaitAtPythonExit();
  for (const char* name : {"Simulation", "BusyError"}) m.attr(name).attr("__module__") = publicName;
}
