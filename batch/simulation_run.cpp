// Simulation::Run: the steps with the state handed over at a batch run's output steps, and the
// rest of the state a caller reads besides the field: the next step's length and the cells'
// positions.
#include "batch/batch_files.h"
#include "batch/simulation.h"
#include "cli/scenario_args.h"

namespace {

// `every` as --every reads it, or its message.
void CheckEvery(int every) {
  auto result = ParseScenarioArgs({"--batch", "--steps", "1", "--every", std::to_string(every)});
  if (auto* fault = std::get_if<UsageError>(&result)) throw SimulationValueError(fault->message);
}

}  // namespace

int Simulation::Run(int steps, int every, const KeepGoing& keepGoing, const OnOutput& output) {
  const Busy busy(*this);
  if (steps < 0)
    throw SimulationValueError(std::to_string(steps) +
                               " steps: out of range; use a whole number of steps, at least 0");
  CheckEvery(every);
  output(Frame(*this, steps == 0));
  const int done = Advance(steps, keepGoing, [&](int d) {
    if (IsOutputStep(d, steps, every)) output(Frame(*this, d == steps));
  });
  // Stopped before the last step: the state reached, unless its output was just handed over.
  if (done < steps && !IsOutputStep(done, steps, every)) output(Frame(*this, true));
  return done;
}

std::vector<SliceSample> Simulation::Frame::Samples(const SliceRecord& slice) const {
  return SampleSlice(slice, State());
}

double Simulation::NextStepLength() const {
  const Busy busy(*this);
  return StepLength(*run_.state);
}

std::vector<double> Simulation::ColumnPositions() const {
  std::vector<double> x(static_cast<std::size_t>(run_.state->NX + 1));
  for (std::size_t j = 0; j < x.size(); ++j) x[j] = static_cast<double>(j) * run_.state->DX;
  return x;
}

std::vector<double> Simulation::RowPositions() const {
  std::vector<double> y(static_cast<std::size_t>(run_.state->NY + 1));
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<double>(i) * run_.state->DY;
  return y;
}
