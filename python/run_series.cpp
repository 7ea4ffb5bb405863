// RunSeries: a run's frames and their Dataset.
#include "python/run_series.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "python/missing_package.h"
#include "scenario/field_csv.h"
#include "slices/slot_set.h"

namespace py = pybind11;

namespace {

// `values` as a numpy array of `shape` that owns them, with no copy.
template <typename T>
py::array_t<T> Owned(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
  // The vector is moved to the heap so its buffer keeps its address while numpy uses it. The
  // capsule deletes it when the last array using it is freed.
  auto* held = new std::vector<T>(std::move(values));
  const py::capsule owner(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // The array uses held's buffer through `owner`, without copying it. The product of `shape` must
  // equal the number of values.
  return py::array_t<T>(std::move(shape), held->data(), owner);
}

}  // namespace

RunSeries::RunSeries() : xarray_(ImportFor("xarray", "run()", "python3-xarray")) {}

void RunSeries::Add(const Simulation::Frame& frame) {
  // A frame's number is its index among the frames so far, and its slices refer to it by that
  // number.
  const auto number = static_cast<int>(steps_.size());
  steps_.push_back(frame.Step());
  times_.push_back(frame.Time());
  // Whole rows of the used cells, appended after the frames before.
  const FieldState& s = frame.State();
  // Rows 0..NY and columns 0..NX are both inclusive: with NX = 3, each row adds 4 values. Dataset
  // shapes these values with the sizes of RowPositions and ColumnPositions, which must therefore
  // be NY+1 and NX+1 for every frame.
  for (int i = 0; i <= s.NY; ++i)
    fields_.insert(fields_.end(), &s.Temp[i][0], &s.Temp[i][s.NX] + 1);
  for (const SliceRecord& slice : frame.Slices())
    slices_.push_back(SliceFrame{
        number, slice.SliceNo, {slice.X0, slice.Y0, slice.X1, slice.Y1}, frame.Samples(slice)});
}

py::object RunSeries::Dataset(const Simulation& simulation, int steps, int every,
                              bool interrupted) {
  using namespace py::literals;
  const std::vector<double> x = simulation.ColumnPositions();
  const std::vector<double> y = simulation.RowPositions();
  const auto frames = static_cast<py::ssize_t>(steps_.size());
  const auto rows = static_cast<py::ssize_t>(y.size());
  const auto columns = static_cast<py::ssize_t>(x.size());

  // The slices: each slot at each frame, padded to the most samples any slice had; NaN and -1
  // where a slot holds no slice or its slice has fewer samples.
  std::size_t most = 0;
  // `most` is taken over every frame and slot. With no slices at all it stays 0, and the sample
  // arrays have width 0.
  for (const SliceFrame& s : slices_) most = std::max(most, s.samples.size());
  const auto width = static_cast<py::ssize_t>(most);
  const std::size_t cells = static_cast<std::size_t>(frames) * NSlices * most;
  std::vector<double> temperature(cells, std::numeric_limits<double>::quiet_NaN());
  std::vector<std::int64_t> column(cells, -1), row(cells, -1);
  // The flags are stored as bytes and turned into bool later, because std::vector<bool> is
  // bit-packed and has no buffer for a numpy array to use.
  std::vector<std::uint8_t> open(static_cast<std::size_t>(frames) * NSlices, 0);
  std::vector<std::int64_t> ends(static_cast<std::size_t>(frames) * NSlices * 4, 0);
  for (const SliceFrame& s : slices_) {
    // Cells are laid out frame by frame, then slot by slot. A slice at frame 2, slot 1 starts at
    // sample cell (2·NSlices+1)·most, and its ends start at 4 times that slot index.
    const std::size_t at = static_cast<std::size_t>(s.frame) * NSlices + s.slot;
    open[at] = 1;
    std::copy(s.ends.begin(), s.ends.end(), ends.begin() + static_cast<std::ptrdiff_t>(at * 4));
    for (std::size_t k = 0; k < s.samples.size(); ++k) {
      temperature[at * most + k] = s.samples[k].temperature;
      column[at * most + k] = s.samples[k].cell.column;
      row[at * most + k] = s.samples[k].cell.row;
    }
  }
  std::vector<std::int64_t> slotNumbers(NSlices);
  for (int k = 0; k < NSlices; ++k) slotNumbers[static_cast<std::size_t>(k)] = k;
  std::vector<std::int64_t> samples(most);
  for (std::size_t k = 0; k < most; ++k) samples[k] = static_cast<std::int64_t>(k);

  const py::tuple bySample = py::make_tuple("time", "slot", "sample");
  const py::object openArray = Owned(std::move(open), {frames, NSlices}).attr("astype")("bool");
  // xarray reads each variable as a (dims, data, attrs) tuple. The series' own vectors are moved
  // into the arrays, so the series no longer holds them after this call.
  const py::dict dataVars(
      "temperature"_a = py::make_tuple(py::make_tuple("time", "y", "x"),
                                       Owned(std::move(fields_), {frames, rows, columns}),
                                       py::dict("long_name"_a = "temperature")),
      "slice_temperature"_a = py::make_tuple(
          bySample, Owned(std::move(temperature), {frames, NSlices, width}),
          py::dict("long_name"_a = "temperature of each sample of each slot's slice")));
  const py::dict coords(
      "time"_a = py::make_tuple("time", Owned(std::move(times_), {frames}),
                                py::dict("long_name"_a = "simulated time")),
      "step"_a = py::make_tuple("time", Owned(std::move(steps_), {frames}),
                                py::dict("long_name"_a = "steps taken")),
      "y"_a = py::make_tuple("y", Owned(std::vector<double>(y), {rows}),
                             py::dict("long_name"_a = "row position, downward")),
      "x"_a = py::make_tuple("x", Owned(std::vector<double>(x), {columns}),
                             py::dict("long_name"_a = "column position")),
      "slot"_a = Owned(std::move(slotNumbers), {NSlices}),
      "sample"_a = Owned(std::move(samples), {width}),
      "end"_a = std::vector<std::string>{"x0", "y0", "x1", "y1"},
      "slice_open"_a = py::make_tuple(py::make_tuple("time", "slot"), openArray),
      "slice_ends"_a = py::make_tuple(py::make_tuple("time", "slot", "end"),
                                      Owned(std::move(ends), {frames, NSlices, py::ssize_t{4}})),
      "slice_column"_a =
          py::make_tuple(bySample, Owned(std::move(column), {frames, NSlices, width})),
      "slice_row"_a = py::make_tuple(bySample, Owned(std::move(row), {frames, NSlices, width})));
  const py::dict attrs("steps"_a = steps, "every"_a = every, "interrupted"_a = interrupted ? 1 : 0);
  return xarray_.attr("Dataset")(dataVars, coords, attrs);
}
