// Simulation: the options read by the command line's parser and played on the model at once, the
// steps with the session's actions after each, the samples and the picture.
#include "batch/simulation.h"

#include <chrono>
#include <cmath>
#include <type_traits>

#include "batch/call_numbers.h"
#include "batch/field_picture.h"
#include "batch/picture_scale.h"
#include "cli/scenario_args.h"
#include "scenario/field_csv.h"
#include "scenario/overflow_advice.h"
#include "scenario/program_player.h"
#include "scenario/scenario_values.h"
#include "sim/startup.h"

// The program's player, on this simulation's run and flow.
class Simulation::Player : public ProgramPlayer {
 public:
  // The player is given this simulation's run_ and flow_, so the actions it plays change this
  // simulation.
  explicit Player(Simulation& simulation) : ProgramPlayer(simulation.run_, simulation.flow_) {}
};

namespace {

// The arguments as the command line reads them for a run without a window whose slices hold
// `open`, or the parser's message, named by `wording`.
ParsedArgs Parsed(const std::vector<std::string>& options, const SlotSet& open,
                  const Wording& wording) {
  ParseContext context;
  // The slots already open, so that slot values are read against them: none for a new simulation,
  // the present slices in Apply.
  context.open = open;
  context.windowless = true;
  context.wording = &wording;
  auto result = ParseScenarioArgs(options, context);
  // A parser refusal becomes SimulationValueError carrying the parser's own message.
  if (auto* fault = std::get_if<UsageError>(&result)) throw SimulationValueError(fault->message);
  auto& parsed = std::get<ParsedArgs>(result);
  // Any argument the parser left unread is refused; only the first is named, with whether it lacks
  // a leading '-'.
  if (!parsed.other.empty()) {
    const std::string& first = parsed.other.front();
    throw SimulationValueError(UnknownArgument(first, first.rfind('-', 0) != 0).message);
  }
  return std::move(parsed);
}

// A simulation takes the options of a scenario and of a session; a batch run's are the
// program's, and a simulation is stepped by its calls instead. (A window's own options are
// refused by the parser, as a batch run refuses them.)
void RefuseProgramOptions(const std::vector<std::string>& options) {
  for (const std::string& arg : options) {
    // Nothing after "--" is checked.
    if (arg == "--") return;
    // The name is the text before any '=', so that "--every=5" is matched as "--every".
    const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
    for (const OptionInfo& info : ProgramOptions()) {
      if (info.name != name) continue;
      // A name found in any other group is no program option; break goes on to the next argument.
      if (info.group != OptionGroup::Batch) break;
      throw SimulationValueError(
          std::string(name) +
          ": an option of the program's command line, not of a simulation, which takes the "
          "options of a scenario and of a session; step it with step() or play()");
    }
  }
}

}  // namespace

Simulation::Simulation() : Simulation(std::vector<std::string>()) {}

Simulation::Simulation(const std::vector<std::string>& options, const Wording& wording) {
  // The program's options are refused before parsing, so they get this message rather than the
  // parser's.
  RefuseProgramOptions(options);
  ParsedArgs parsed = Parsed(options, SlotSet(), wording);
  ScenarioFields fields;
  // The field files are loaded before run_ is touched, so a faulty file throws with the state not
  // yet started.
  if (auto fault = LoadScenarioFields(parsed.scenario, parsed.fieldPlaces, fields, wording))
    throw SimulationValueError(*fault);
  // The window's start-up, then the actions due at step 0 through this player.
  PlayScenario(Scenario(), ScenarioFields(), run_);
  // The cursor is kept for Advance, which plays the session's later actions as the steps reach
  // them; those due at step 0 are played at once.
  cursor_ = std::make_unique<ScenarioCursor>(std::move(parsed.scenario), std::move(fields));
  Player player(*this);
  cursor_->PlayDue(0, player);
}

Simulation::~Simulation() = default;

std::unique_ptr<Simulation> Simulation::FromSession(const CallValue& path) {
  return std::make_unique<Simulation>(JoinedIfDashed("--play", path.text),
                                      CallWording("--play", {path}));
}

std::vector<SliceRecord> Simulation::Slices() const {
  const Busy busy(*this);
  // A copy, so the caller keeps it once the guard is released.
  return run_.slices;
}

int Simulation::Apply(const std::vector<std::string>& options, const Wording& wording) {
  const Busy busy(*this);
  // Unlike the constructor, these options are read against the present slots; the cursor is local
  // and played at step 0 only.
  ParsedArgs parsed = Parsed(options, OpenSlots(run_), wording);
  ScenarioFields fields;
  if (auto fault = LoadScenarioFields(parsed.scenario, parsed.fieldPlaces, fields, wording))
    throw SimulationValueError(*fault);
  ScenarioCursor now(std::move(parsed.scenario), std::move(fields));
  Player player(*this);
  now.PlayDue(0, player);
  return player.LastSlot();
}

int Simulation::ApplyGiven(const char* option, const std::vector<CallValue>& values) {
  std::string text;
  // The values are joined by ','; x "40" and y "75" give "40,75".
  for (const CallValue& v : values) text += (text.empty() ? "" : ",") + v.text;
  return Apply(JoinedIfDashed(option, text), CallWording(option, values));
}

void Simulation::SetFlow(const CallValue& name) {
  ApplyGiven("--flow", {name});
}
void Simulation::SetScheme(const CallValue& name) {
  ApplyGiven("--scheme", {name});
}
void Simulation::SetDiffusion(const CallValue& diffusion) {
  ApplyGiven("--diffusion", {diffusion});
}
void Simulation::SetBlobSize(const CallValue& name) {
  ApplyGiven("--blob-size", {name});
}
void Simulation::SetBlobTemperature(const CallValue& temperature) {
  ApplyGiven("--blob-temperature", {temperature});
}
void Simulation::Deposit(const CallValue& x, const CallValue& y) {
  ApplyGiven("--deposit", {x, y});
}
int Simulation::OpenSlice(const CallValue& x0, const CallValue& y0, const CallValue& x1,
                          const CallValue& y1) {
  return ApplyGiven("--slice", {x0, y0, x1, y1});
}
void Simulation::CloseSlice(const CallValue& slot) {
  ApplyGiven("--close-slice", {slot});
}
void Simulation::LoadField(const CallValue& path) {
  ApplyGiven("--field", {path});
}

void Simulation::LoadFieldValues(const double* values, std::size_t rows, std::size_t columns) {
  const Busy busy(*this);
  const FieldState& s = *run_.state;
  // A field has one more row than NY and one more column than NX; NX 4 and NY 2 want 3 rows of 5
  // values.
  const auto wantRows = static_cast<std::size_t>(s.NY + 1);
  const auto wantColumns = static_cast<std::size_t>(s.NX + 1);
  if (rows != wantRows || columns != wantColumns)
    throw SimulationValueError("a field of " + std::to_string(rows) + " rows of " +
                               std::to_string(columns) + " values; a field has " +
                               std::to_string(wantRows) + " rows of " +
                               std::to_string(wantColumns) + " values");
  // Both checks run before the field is played, so a refused array leaves the state as it was.
  // With 5 columns, k = 7 is named row 1, column 2.
  for (std::size_t k = 0; k < rows * columns; ++k)
    if (!std::isfinite(values[k]))
      throw SimulationValueError("row " + std::to_string(k / columns) + ", column " +
                                 std::to_string(k % columns) + ": " + ExactRealText(values[k]) +
                                 " is not a finite number");
  ModelPlayer(run_).Play(::LoadField{}, std::vector<double>(values, values + rows * columns));
}

int Simulation::Step(int steps, const KeepGoing& keepGoing) {
  const Busy busy(*this);
  // Zero steps is allowed and takes none.
  if (steps < 0)
    throw SimulationValueError(std::to_string(steps) +
                               " steps: out of range; use a whole number of steps, at least 0");
  return Advance(steps, keepGoing, [](int) {});
}

int Simulation::Advance(int steps, const KeepGoing& keepGoing,
                        const std::function<void(int)>& afterStep) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kAskEvery = std::chrono::milliseconds(20);
  Player player(*this);
  auto asked = Clock::now();
  int done = 0;
  while (done < steps) {
    // keepGoing is asked only after 20 ms have passed, never on every step, which bounds the cost
    // of the callback; a run shorter than 20 ms never calls it. The time is taken again after the
    // call, so its own duration is not counted.
    if (const auto now = Clock::now(); now - asked >= kAskEvery) {
      if (!keepGoing()) break;
      asked = Clock::now();
    }
    try {
      // StepRun refuses a step that would overflow by throwing, before steps_ is counted, so the
      // message names steps_ + 1 as the refused step.
      StepRun(run_);
    } catch (const StepOverflowError&) {
      throw SimulationOverflow(
          "step " + std::to_string(steps_ + 1) + " at time " + ExactRealText(run_.state->Time) +
          " would overflow; the simulation stopped before it, after step " +
          std::to_string(steps_) + ". " + SimulationOverflowAdvice(run_.scheme));
    }
    // steps_ counts over every call and is what the session's steps are measured against; done
    // counts this call only.
    ++steps_;
    ++done;
    // A session's actions due at this step come after it, as in a batch run.
    if (cursor_->Pending()) cursor_->PlayDue(steps_, player);
    afterStep(done);
  }
  return done;
}

int Simulation::StepsToSessionEnd() const {
  const Busy busy(*this);
  // Clamped because the steps may have gone past the last --at; a last --at of 100 after 130 steps
  // gives 0, not -30.
  return std::max(0, LastStep(cursor_->scenario()) - steps_);
}

int Simulation::Play(const KeepGoing& keepGoing) {
  // Held from the question to the last step, which no other thread may change meanwhile.
  const Busy busy(*this);
  // Busy lets the thread that holds it in again, so the guards inside StepsToSessionEnd and Step
  // pass.
  return Step(StepsToSessionEnd(), keepGoing);
}

bool Simulation::SessionPending() const {
  const Busy busy(*this);
  return cursor_->Pending();
}

std::string_view Simulation::Flow() const {
  const Busy busy(*this);
  return FlowEntryOf(flow_).option;
}
std::string_view Simulation::Scheme() const {
  const Busy busy(*this);
  return NameOfItem(kSchemeNames, run_.scheme);
}
std::string_view Simulation::BlobSize() const {
  const Busy busy(*this);
  for (int item = 0; item < static_cast<int>(std::size(BlobSizeOfItem)); ++item)
    if (BlobSizeOfItem[item] == run_.state->BlobSz) return NameOfItem(kBlobSizeNames, item);
  return {};
}

std::vector<SliceSample> Simulation::Samples(int slot) const {
  return Samples(CallValue{"slot", std::to_string(slot)});
}

std::vector<SliceSample> Simulation::Samples(const CallValue& slot) const {
  // The slot is read before the guard is taken, so a refused value throws without holding the
  // simulation.
  const int k = CallSlot(slot);
  const Busy busy(*this);
  for (const SliceRecord& slice : run_.slices)
    if (slice.SliceNo == k) return SampleSlice(slice, *run_.state);
  // The message lists the open slots, such as "the open slots are 1, 3".
  std::string open;
  for (const SliceRecord& slice : run_.slices)
    open += (open.empty() ? "" : ", ") + std::to_string(slice.SliceNo);
  throw SimulationValueError(
      NamedValue(slot) + ": no slice is open there; " +
      (open.empty() ? std::string("none is open") : "the open slots are " + open));
}

namespace {

// The scale --scale gives, or its message.
int PictureScale(int scale) {
  // The int goes through the same check as a call's text, so its refusals carry --scale's
  // messages.
  return CallScale(CallValue{"scale", std::to_string(scale)});
}

}  // namespace

QImage Simulation::Picture(int scale) const {
  const Busy busy(*this);
  const int s = PictureScale(scale);
  QImage picture = FieldPictureOf(run_);
  QImage magnified;
  MagnifyPicture(picture, s, magnified);
  // Converted to three bytes a pixel.
  return magnified.convertToFormat(QImage::Format_RGB888);
}

std::string Simulation::PicturePng(int scale) const {
  const Busy busy(*this);
  // The scale is checked inside the guard, then EncodedPicture, which takes no guard of its own,
  // encodes the picture.
  return EncodedPicture(PictureScale(scale));
}

std::string Simulation::EncodedPicture(int scale) const {
  QImage magnified;
  MagnifyPicture(FieldPictureOf(run_), scale, magnified);
  QByteArray png;
  // An encoding failure is a write error, not a value error.
  if (!EncodePng(magnified, png)) throw SimulationWriteError("the picture could not be encoded");
  return png.toStdString();
}

std::string Simulation::Frame::PicturePng(int scale) const {
  // No guard here: the Frame is used inside Run, which holds the simulation on this same thread.
  return simulation_.EncodedPicture(PictureScale(scale));
}
