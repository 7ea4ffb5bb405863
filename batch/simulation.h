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

// The animation of `Animate`: its file and the --animation options it takes.
struct AnimationRequest {
  std::string path;
  int steps = 0;  // the steps to take
  int every = 0;  // the steps from one frame to the next; the first frame is the present state
  int fps = 0;    // 0: the default
  int scale = 0;  // 0: the default
  bool force = false;
};

class Simulation {
 public:
  // The window's start-up state: a cold field, Left To Right, upwind, no diffusion.
  Simulation();
  // The start-up state, then the scenario and session options `options` as the command line
  // reads them (--flow swirl, --deposit 40,75, --at 100, --play FILE, ...): those before the
  // first --at are played at once, the rest as the steps reach them. Throws
  // SimulationValueError with the command line's message for a bad value, and for an option of
  // a window or of a batch run only.
  explicit Simulation(const std::vector<std::string>& options);
  // The session file at `path` to play, as --play FILE gives it.
  static std::unique_ptr<Simulation> FromSession(const std::string& path);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // Each is the option of the same name played now, its value read as the command line reads
  // it: --flow NAME, --scheme NAME, --diffusion D, --blob-size NAME, --blob-temperature T,
  // --deposit X,Y, --slice X0,Y0,X1,Y1 (returning its slot), --close-slice K, --field FILE.
  void SetFlow(std::string_view name);
  void SetScheme(std::string_view name);
  void SetDiffusion(double diffusion);
  void SetBlobSize(std::string_view name);
  void SetBlobTemperature(double temperature);
  void Deposit(int x, int y);
  int OpenSlice(int x0, int y0, int x1, int y1);
  void CloseSlice(int slot);
  void LoadField(const std::string& path);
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
  // when no slice is open there.
  std::vector<SliceSample> Samples(int slot) const;

  // The field picture as a batch run's PNG shows it, magnified `scale` times (as --scale), in
  // Format_RGB888. Throws SimulationValueError for a scale --scale refuses.
  QImage Picture(int scale) const;
  // The same as PNG bytes, as a batch run writes them.
  std::string PicturePng(int scale) const;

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
  // and plays the actions at once. Returns the slot of the last slice opened, or -1.
  int Apply(const std::vector<std::string>& options);
  // Step's loop, with `afterStep(done)` called after each step and its session's actions.
  int Advance(int steps, const KeepGoing& keepGoing, const std::function<void(int)>& afterStep);

  ScenarioRun run_;
  std::unique_ptr<ScenarioCursor> cursor_;
  FlowPattern flow_ = FlowPattern::LeftToRight;
  int steps_ = 0;
  // The thread inside a call, or none.
  mutable std::atomic<std::thread::id> owner_{};
};
