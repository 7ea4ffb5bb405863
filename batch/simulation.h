// The model as a program drives it, for the Python module: the window's start-up state, actions
// given in the command line's words and played at once, a session's actions played as the steps
// reach them (as a batch run plays them), the steps with their overflow refusal, the slices'
// samples, the field picture, the animation, and the whole state saved and read back. Every
// value is read by the command line's parser and every message is its own; the binding only
// exposes what is here.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/call_wording.h"
#include "scenario/scenario_player.h"
#include "slices/slice_text.h"

// A value the command line would refuse, with its message (without the program's name), a
// session file's fault naming the file and its line, or a call that does not fit the state.
class SimulationValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step would overflow: the state is as it was before it. The message names the step and the
// time, then says which settings avoid it (SimulationOverflowAdvice).
class SimulationOverflow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call while another is under way on the same simulation in another thread.
class SimulationBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
inline constexpr std::string_view kBusyMessage =
    "the simulation is busy in another thread; wait until its call returns";
// A simulation object of the Python module made by Simulation.__new__ alone, with no state.
inline constexpr char kNeverInitialised[] =
    "this Simulation was never initialised (made by Simulation.__new__ alone); make one with "
    "Simulation(...), Simulation.from_options(...) or Simulation.from_session(...)";

// A file could not be written (the animation), or ffmpeg is missing or failed.
class SimulationWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called now and then while steps are taken; false stops them after the step in progress.
using KeepGoing = std::function<bool()>;

// The animation of `Animate`: its file and the --animation options it takes, each as the call
// gave it, by the parameter names of Python's animate().
struct AnimationRequest {
  CallValue path{"path", "", true};  // the file, as --animation takes it
  CallValue steps{"steps", "0"};     // the steps to take, as --steps
  // The steps from one frame to the next, as --every; the first frame is the present state.
  CallValue every{"every", "0"};
  CallValue fps{"fps", "0"};      // as --fps; "0": the default
  CallValue scale{"scale", "0"};  // as --scale; "0": the default
  bool force = false;             // as --force
  std::string forceName = "force";
};

class Simulation {
 public:
  // The window's start-up state: a cold field, Left To Right, upwind, no diffusion.
  Simulation();
  // The start-up state, then the scenario and session options `options` as the command line
  // reads them (--flow swirl, --deposit 40,75, --at 100, --play FILE, ...): those before the
  // first --at are played at once, the rest as the steps reach them. Throws
  // SimulationValueError with the command line's message for a bad value, named by `wording`;
  // for a window's option, the message a batch run gives; for a batch run's, its own.
  explicit Simulation(const std::vector<std::string>& options,
                      const Wording& wording = CommandLineWording());
  // The session file at `path` to play, as --play FILE gives it. A fault of the file itself
  // names `path`; one of its lines is named as --play names it.
  static std::unique_ptr<Simulation> FromSession(const CallValue& path);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // Each is the option of the same name played now, its value read as the command line reads
  // it from the call's text: --flow NAME, --scheme NAME, --diffusion D, --blob-size NAME,
  // --blob-temperature T, --deposit X,Y, --slice X0,Y0,X1,Y1 (returning its slot),
  // --close-slice K, --field FILE. A refused value's message names the call's parameters
  // (CallWording).
  void SetFlow(const CallValue& name);
  void SetScheme(const CallValue& name);
  void SetDiffusion(const CallValue& diffusion);
  void SetBlobSize(const CallValue& name);
  void SetBlobTemperature(const CallValue& temperature);
  void Deposit(const CallValue& x, const CallValue& y);
  int OpenSlice(const CallValue& x0, const CallValue& y0, const CallValue& x1, const CallValue& y1);
  void CloseSlice(const CallValue& slot);
  void LoadField(const CallValue& path);
  // The field from `rows` x `columns` row-major values, checked as a field file's values are:
  // the grid's shape, and every value finite.
  void LoadFieldValues(const double* values, std::size_t rows, std::size_t columns);

  // Takes up to `steps` steps, as the window's ticks take them, each followed by the session's
  // actions due then. `keepGoing` is asked about every 20 ms; once it says false, no further
  // step is taken. Returns the steps taken. Throws SimulationOverflow before a step that would
  // overflow, the steps before it kept, and SimulationValueError for fewer than 0 steps.
  int Step(int steps, const KeepGoing& keepGoing);
  // Steps to the session's last --at; returns the steps taken.
  int Play(const KeepGoing& keepGoing);
  // The steps the session still needs to reach its last --at, 0 when none are left.
  int StepsToSessionEnd() const;

  // Steps `request.steps` steps as Step does, and writes the field picture of the present state,
  // then of every `request.every` steps and of the last step, as the animation --animation
  // writes. Stopped by `keepGoing` or an overflow, it still finishes a playable file of the
  // frames so far. Returns the steps taken. Throws SimulationValueError for a value --animation,
  // --every, --fps or --scale refuses, SimulationWriteError when the file cannot be written,
  // and SimulationOverflow after finishing the file.
  int Animate(const AnimationRequest& request, const KeepGoing& keepGoing);

  class Frame;
  // Called by Run at each of its output steps, on the stepping thread, between two steps.
  using OnOutput = std::function<void(const Frame&)>;
  // Steps `steps` steps as Step does, and hands `output` the state at the output steps of a
  // batch run of `steps` steps with --every `every`: at step 0 of the call, every `every` steps
  // and at the last. Stopped by `keepGoing` before the last, it hands over the state reached
  // too, as an interrupted batch run writes its outputs. Returns the steps taken. Throws
  // SimulationValueError for fewer than 0 steps or an `every` that --every refuses, and
  // SimulationOverflow as Step does, the frames before it handed over.
  int Run(int steps, int every, const KeepGoing& keepGoing, const OnOutput& output);

  // The state, for reading: while another thread steps it, its values change under the reader
  // (the only read not refused then: a view of the field is no copy).
  const FieldState& State() const { return *run_.state; }
  // The rest are refused with SimulationBusy while another thread is inside a call.
  int Steps() const {
    const Busy busy(*this);
    return steps_;
  }
  double Time() const {
    const Busy busy(*this);
    return run_.state->Time;
  }
  // The length of the next step, as the step computes it from the present state.
  double NextStepLength() const;
  // The position of each column (x, from 0 to 1) and of each row (y, downward).
  std::vector<double> ColumnPositions() const;
  std::vector<double> RowPositions() const;
  // The option values that give the present settings back: "swirl", "lax-wendroff", "large".
  std::string_view Flow() const;
  std::string_view Scheme() const;
  std::string_view BlobSize() const;
  double Diffusion() const {
    const Busy busy(*this);
    return run_.state->Diff;
  }
  double BlobTemperature() const {
    const Busy busy(*this);
    return run_.state->BlobTemp;
  }
  // The open slices, in slot order.
  std::vector<SliceRecord> Slices() const;
  // Whether the session has actions left to play.
  bool SessionPending() const;

  // The samples of the slice in `slot`, as its table holds them. Throws SimulationValueError
  // when no slice is open there, or for a value --close-slice refuses.
  std::vector<SliceSample> Samples(int slot) const;
  std::vector<SliceSample> Samples(const CallValue& slot) const;

  // The field picture as a batch run's PNG shows it, magnified `scale` times (as --scale), in
  // Format_RGB888. Throws SimulationValueError for a scale --scale refuses.
  QImage Picture(int scale) const;
  // The same as PNG bytes, as a batch run writes them.
  std::string PicturePng(int scale) const;
  // The scale of a simulation's picture in a notebook: about 450 pixels across.
  static constexpr int kNotebookScale = 3;

  // The whole state as bytes, and a simulation from them: the field, the flow, the scheme, the
  // diffusion, the blob settings, the slices, the time, the steps and the session still to play.
  // A saved and read simulation steps on bit for bit as the original. Restore throws
  // SimulationValueError for bytes that Save did not write.
  std::string Save() const;
  static std::unique_ptr<Simulation> Restore(std::string_view saved);

 private:
  class Player;
  // Holds the simulation for one call: a call from another thread while one is under way (a
  // step, with the GIL released) is refused, so that two threads never change or read one state
  // at once. The thread that holds it may call again (a Python call made between its steps).
  class Busy {
   public:
    explicit Busy(const Simulation& simulation) : owner_(simulation.owner_) {
      std::thread::id free;
      if (owner_.compare_exchange_strong(free, std::this_thread::get_id())) {
        holds_ = true;
        return;
      }
      if (free != std::this_thread::get_id()) throw SimulationBusy(std::string(kBusyMessage));
    }
    ~Busy() {
      if (holds_) owner_.store(std::thread::id());
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    std::atomic<std::thread::id>& owner_;
    bool holds_ = false;
  };

  // Reads `options` as the command line does, for a run whose slices hold the present slots,
  // and plays the actions at once, a fault named by `wording`. Returns the slot of the last
  // slice opened, or -1.
  int Apply(const std::vector<std::string>& options, const Wording& wording);
  // Apply of `option` whose value is the call's `values` joined by ',' ("--deposit" "40,75"),
  // a fault naming them.
  int ApplyGiven(const char* option, const std::vector<CallValue>& values);
  // The picture's PNG bytes, with `scale` already checked; no guard against another thread.
  std::string EncodedPicture(int scale) const;
  // Step's loop, with `afterStep(done)` called after each step and its session's actions.
  int Advance(int steps, const KeepGoing& keepGoing, const std::function<void(int)>& afterStep);

  ScenarioRun run_;
  std::unique_ptr<ScenarioCursor> cursor_;
  FlowPattern flow_ = FlowPattern::LeftToRight;
  int steps_ = 0;
  // The thread inside a call, or none.
  mutable std::atomic<std::thread::id> owner_{};
};

// The simulation at one of Run's output steps, for reading on the stepping thread while Run holds
// it: valid only during the call of OnOutput it is handed to.
class Simulation::Frame {
 public:
  Frame(const Simulation& simulation, bool last) : simulation_(simulation), last_(last) {}
  // The simulation's steps and time.
  int Step() const { return simulation_.steps_; }
  double Time() const { return simulation_.Time(); }
  const FieldState& State() const { return *simulation_.run_.state; }
  // The open slices in slot order, and the samples of one of them as its table holds them.
  const std::vector<SliceRecord>& Slices() const { return simulation_.run_.slices; }
  std::vector<SliceSample> Samples(const SliceRecord& slice) const;
  // The field picture as PNG bytes, as PicturePng gives it.
  std::string PicturePng(int scale) const;
  // Whether this is the call's last frame: its last step, or the state it stopped at.
  bool Last() const { return last_; }

 private:
  const Simulation& simulation_;
  bool last_;
};
