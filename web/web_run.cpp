// The page's C interface over the model: the options read by the command line's parser, played
// by the batch run's player, the steps with the session's actions after each, and the state
// copied out for JavaScript to read.
#include "web/web_run.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cli/option_table.h"
#include "cli/scenario_args.h"
#include "scenario/field_csv.h"
#include "scenario/overflow_advice.h"
#include "scenario/program_player.h"
#include "scenario/scenario_player.h"
#include "scenario/scenario_values.h"
#include "sim/flow_table.h"
#include "sim/startup.h"
#include "slices/slot_set.h"

struct AdsRun {
  ScenarioRun run;
  std::unique_ptr<ScenarioCursor> cursor;
  FlowPattern flow = FlowPattern::LeftToRight;
  int steps = 0;
  // What the last read handed out.
  std::vector<double> values;
  std::string text;
  std::vector<int> slices;
};

namespace {

std::string& Message() {
  static std::string message;
  return message;
}

// A fault with its message, for the calls to turn into their failure value.
struct Fault {
  std::string message;
};

std::vector<std::string> Unpacked(const char* packed, int size) {
  std::vector<std::string> args;
  if (packed == nullptr || size <= 0) return args;
  const std::string_view all(packed, static_cast<std::size_t>(size));
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string_view::npos) end = all.size();
    args.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// The program's player, on this run's state and flow.
class Player : public ProgramPlayer {
 public:
  explicit Player(AdsRun& run) : ProgramPlayer(run.run, run.flow) {}
};

// The page takes the window's options; a batch run's, and the window's recording, which the
// page makes itself, are the program's command line's alone.
void RefuseProgramOptions(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return;
    const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
    for (const OptionInfo& info : ProgramOptions()) {
      if (info.name != name) continue;
      if (info.group != OptionGroup::Batch && name != "--record") break;
      throw Fault{std::string(name) +
                  ": an option of the program's command line, not of the page; the page "
                  "takes the window's scenario and session options"};
    }
  }
}

// The options read as the command line reads them, for a run whose slices hold `open`, with
// their field files.
std::pair<ParsedArgs, ScenarioFields> Read(const std::vector<std::string>& args,
                                           const SlotSet& open) {
  RefuseProgramOptions(args);
  auto result = ParseScenarioArgs(args, open);
  if (auto* fault = std::get_if<UsageError>(&result)) throw Fault{fault->message};
  auto& parsed = std::get<ParsedArgs>(result);
  if (!parsed.other.empty()) {
    const std::string& first = parsed.other.front();
    throw Fault{UnknownArgument(first, first.rfind('-', 0) != 0).message};
  }
  ScenarioFields fields;
  if (auto fault = LoadScenarioFields(parsed.scenario, parsed.fieldPlaces, fields))
    throw Fault{*fault};
  return {std::move(parsed), std::move(fields)};
}

// Runs `body`, turning a fault or any exception into `failed` with its message.
template <typename Body, typename Result>
Result Guarded(Body&& body, Result failed) {
  Message().clear();
  try {
    return body();
  } catch (const Fault& fault) {
    Message() = fault.message;
  } catch (const std::exception& e) {
    Message() = e.what();
  }
  return failed;
}

}  // namespace

extern "C" {

AdsRun* ads_create(const char* packed, int size) {
  return Guarded(
      [&]() -> AdsRun* {
        auto [parsed, fields] = Read(Unpacked(packed, size), SlotSet());
        auto run = std::make_unique<AdsRun>();
        // The window's start-up, then the actions due at step 0 through this player.
        PlayScenario(Scenario(), ScenarioFields(), run->run);
        run->cursor =
            std::make_unique<ScenarioCursor>(std::move(parsed.scenario), std::move(fields));
        Player player(*run);
        run->cursor->PlayDue(0, player);
        return run.release();
      },
      static_cast<AdsRun*>(nullptr));
}

void ads_destroy(AdsRun* run) {
  delete run;
}

int ads_apply(AdsRun* run, const char* packed, int size) {
  return Guarded(
      [&]() -> int {
        auto [parsed, fields] = Read(Unpacked(packed, size), OpenSlots(run->run));
        for (const ScenarioAction& action : parsed.scenario.actions)
          if (std::holds_alternative<AtStep>(action))
            throw Fault{
                "--at: a session's step, given when the run is made; a run under way plays "
                "its options now"};
        ScenarioCursor now(std::move(parsed.scenario), std::move(fields));
        Player player(*run);
        now.PlayDue(0, player);
        return player.LastSlot();
      },
      -2);
}

int ads_step(AdsRun* run, int steps) {
  // The steps taken before a step that would overflow count: the call returns them.
  int done = 0;
  Guarded(
      [&]() -> int {
        Player player(*run);
        for (; done < steps; ++done) {
          try {
            StepRun(run->run);
          } catch (const StepOverflowError&) {
            throw Fault{OverflowAdvice(run->run.scheme)};
          }
          ++run->steps;
          // A session's actions due at this step come after it, as in a batch run.
          if (run->cursor->Pending()) run->cursor->PlayDue(run->steps, player);
        }
        return 0;
      },
      0);
  return done;
}

int ads_steps(const AdsRun* run) {
  return run->steps;
}
double ads_time(const AdsRun* run) {
  return run->run.state->Time;
}
int ads_session_end(const AdsRun* run) {
  return LastStep(run->cursor->scenario());
}
int ads_session_pending(const AdsRun* run) {
  return run->cursor->Pending() ? 1 : 0;
}

int ads_rows(const AdsRun* run) {
  return run->run.state->NY + 1;
}
int ads_columns(const AdsRun* run) {
  return run->run.state->NX + 1;
}

const double* ads_field(AdsRun* run) {
  UsedTempInto(*run->run.state, run->values);
  return run->values.data();
}

const double* ads_rate(AdsRun* run) {
  const FieldState& s = *run->run.state;
  run->values.clear();
  for (int i = 0; i <= s.NY; ++i)
    for (int j = 0; j <= s.NX; ++j) run->values.push_back(s.TempRate[i][j]);
  return run->values.data();
}

const double* ads_velocity(AdsRun* run) {
  UsedVelocityInto(*run->run.state, run->values);
  return run->values.data();
}

const char* ads_field_csv(AdsRun* run) {
  run->text = FieldCsvText(*run->run.state);
  return run->text.c_str();
}
int ads_text_size(const AdsRun* run) {
  return static_cast<int>(run->text.size());
}

const char* ads_flow(const AdsRun* run) {
  return FlowEntryOf(run->flow).option.data();
}
const char* ads_scheme(const AdsRun* run) {
  return NameOfItem(kSchemeNames, run->run.scheme).data();
}
const char* ads_blob_size(const AdsRun* run) {
  for (int item = 0; item < static_cast<int>(std::size(BlobSizeOfItem)); ++item)
    if (BlobSizeOfItem[item] == run->run.state->BlobSz)
      return NameOfItem(kBlobSizeNames, item).data();
  return "";
}
double ads_diffusion(const AdsRun* run) {
  return run->run.state->Diff;
}
double ads_blob_temperature(const AdsRun* run) {
  return run->run.state->BlobTemp;
}
double ads_max_speed_squared(const AdsRun* run) {
  return run->run.state->MaxVelSq;
}
int ads_paused(const AdsRun* run) {
  return run->run.paused ? 1 : 0;
}

int ads_slice_count(const AdsRun* run) {
  return static_cast<int>(run->run.slices.size());
}
const int* ads_slices(AdsRun* run) {
  run->slices.clear();
  for (const SliceRecord& r : run->run.slices)
    run->slices.insert(run->slices.end(), {r.SliceNo, r.X0, r.Y0, r.X1, r.Y1});
  return run->slices.data();
}

const char* ads_choices(const char* option) {
  static std::string joined;
  const std::string_view name = option == nullptr ? "" : option;
  joined.clear();
  const auto join = [&](const auto& names) {
    for (const NamedItem& item : names) joined.append(joined.empty() ? "" : ",").append(item.name);
  };
  if (name == "--flow") join(kFlowNames);
  if (name == "--scheme") join(kSchemeNames);
  if (name == "--blob-size") join(kBlobSizeNames);
  return joined.c_str();
}

int ads_grid_side(void) {
  return StartupGridSide;
}

const char* ads_message(void) {
  return Message().c_str();
}

}  // extern "C"
