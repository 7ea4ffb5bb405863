// How each option's value reads: its forms (a choice's names, whole numbers, decimals, cells,
// slots, steps) and the messages that say what is wrong with a value and what is allowed.
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/animation_format.h"
#include "cli/option_scan.h"
#include "scenario/scenario_values.h"
#include "sim/startup.h"

namespace parser {

// Diff for a bar position, as the diffusion bar computes it.
static double DiffusionOfPosition(int position) {
  return DiffusionAtBarPosition(position, DiffusionBarMaximum);
}
// How far a value may lie from a bar step and still be that step: far below the 0.0001 between
// steps, far above the rounding of a decimal text.
constexpr double kStepTolerance = 1e-12;

// The text of int's largest value, e.g. "2147483647" where int has 32 bits. The step and count
// messages name it as the largest number allowed.
const std::string kLargestInt = std::to_string(std::numeric_limits<int>::max());

// What is wrong with `value`, a whole number's text that WholeInt refused: too large (with
// `largest`, the rule that names the largest value allowed), out of range below (with `rule`),
// or not a whole number at all.
static std::string NotWholeFault(std::string_view value, const std::string& largest,
                                 const std::string& rule) {
  // The sign of WholeIntBeyond's answer chooses the message. Above zero means a whole number past
  // int's top, so `largest` names the limit. Below zero means one past int's bottom. Zero means
  // the text is not a whole number at all.
  const int beyond = WholeIntBeyond(value);
  if (beyond > 0) return "too large; " + largest;
  if (beyond < 0) return "out of range; " + rule;
  return "not a whole number; " + rule;
}

const std::string kDiffusionRule = "use a number from 0 to 0.01 in steps of 0.0001";
// The top cell is StartupCells itself, and ReadCells refuses only c > StartupCells, so both 0 and
// StartupCells are inside the grid.
const std::string kCellRule = "whole numbers from 0 to " + std::to_string(StartupCells);

// Looks `value` up among `names`. On a miss, the message lists every allowed name, e.g. "unknown
// flow; use one of …". `item` is written only on a match.
template <std::size_t N>
static std::optional<std::string> ReadChoice(const std::array<NamedItem, N>& names,
                                             const char* what, std::string_view value, int& item) {
  const std::optional<int> found = ItemNamed(names, value);
  if (!found) return std::string("unknown ") + what + "; use one of " + NameList(names);
  item = *found;
  return std::nullopt;
}

std::optional<std::string> ReadFlow(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kFlowNames, "flow", value, item)) return fault;
  // The found item is cast straight to FlowPattern, so each item in kFlowNames must be one of that
  // enum's values.
  scan.Add(ChooseFlow{static_cast<FlowPattern>(item)});
  return std::nullopt;
}

std::optional<std::string> ReadScheme(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kSchemeNames, "scheme", value, item)) return fault;
  scan.Add(ChooseScheme{item});
  return std::nullopt;
}

std::optional<std::string> ReadBlobSize(Scan& scan, std::string_view value) {
  int item = 0;
  if (auto fault = ReadChoice(kBlobSizeNames, "blob size", value, item)) return fault;
  scan.Add(ChooseBlobSize{item});
  return std::nullopt;
}

std::optional<std::string> ReadDiffusion(Scan& scan, std::string_view value) {
  const std::optional<double> d = WholeFiniteDouble(value);
  if (!d) return "not a number; " + kDiffusionRule;
  // The tolerance on both ends lets 0 and the bar's top value through even when decimal rounding
  // puts them a hair outside the range.
  if (*d < -kStepTolerance || *d > DiffusionOfPosition(DiffusionBarMaximum) + kStepTolerance)
    return "out of range; " + kDiffusionRule;
  // The nearest bar position is the value divided by one step's diffusion, then rounded. With one
  // step of 0.0001, as the rule states, 0.0037 gives position 37.
  const int position = static_cast<int>(std::lround(*d / DiffusionOfPosition(1)));
  // Rounding back from the position refuses values between steps. For example, 0.00372 rounds to
  // 37, yet it lies about 2e-5 from that step, far above the tolerance.
  if (std::fabs(DiffusionOfPosition(position) - *d) > kStepTolerance)
    return "not a step of the diffusion bar; " + kDiffusionRule;
  // The action holds the bar position, not the decimal, so the scenario sets the diffusion as a
  // move of the bar would.
  scan.Add(SetDiffusionPosition{position});
  return std::nullopt;
}

std::optional<std::string> ReadBlobTemperature(Scan& scan, std::string_view value) {
  const std::optional<double> t = WholeFiniteDouble(value);
  if (!t) return "not a number; use a number from 0 to 1";
  // Both ends are inclusive, so 0 and 1 are accepted.
  if (!(*t >= 0.0 && *t <= 1.0)) return "out of range; use a number from 0 to 1";
  scan.Add(SetBlobTemperature{*t});
  return std::nullopt;
}

// `count` cell coordinates "a,b,..." each within the grid, or what is wrong with them; the rule
// shows the value form `form` of `option` as the scan's wording writes it.
static std::optional<std::string> ReadCells(const Scan& scan, std::string_view option,
                                            std::string_view value, std::size_t count,
                                            std::string_view form, std::vector<int>& cells) {
  // Every fault message ends with this rule. Form writes the option and its form as the scan's
  // wording shows them, which differs between the command line and a session file.
  const std::string rule = "use " + scan.wording->Form(option, form) + ", " + kCellRule;
  const std::optional<std::vector<int>> read = WholeIntList(value, count);
  if (!read) {
    // When the list is refused, WholeIntListBeyond tells the cases apart. Above zero means a
    // number past int's top. Below zero means a number past int's bottom, reported as a cell
    // outside the grid because any negative cell is. Zero means the text is not `count` numbers at
    // all.
    if (const int beyond = WholeIntListBeyond(value, count); beyond != 0)
      return (beyond > 0 ? "too large; " : "a cell outside the grid; ") + rule;
    return "not " + std::to_string(count) + " whole numbers separated by ','; " + rule;
  }
  // Each coordinate, X and Y alike, must lie from 0 to StartupCells. For example, "-1,5" is
  // refused as a cell outside the grid.
  for (const int c : *read)
    if (c < 0 || c > StartupCells) return "a cell outside the grid; " + rule;
  // `cells` is written only once every coordinate has passed, so callers index it only after
  // success.
  cells = *read;
  return std::nullopt;
}

std::optional<std::string> ReadDeposit(Scan& scan, std::string_view value) {
  std::vector<int> c;
  if (auto fault = ReadCells(scan, "--deposit", value, 2, "X,Y", c)) return fault;
  scan.Add(Deposit{c[0], c[1]});
  return std::nullopt;
}

// The slot a new slice takes, the lowest free one, as the window gives it, or what is wrong.
static std::optional<std::string> TakeSlot(Scan& scan) {
  // TakeLowest marks the lowest free slot as taken in scan.open, or returns None when all slots
  // are full. The scan tracks the same slots the window gives, so that later --close-slice checks
  // agree with the window.
  if (scan.open.TakeLowest() != SlotSet::None) return std::nullopt;
  return "a fifth slice; at most " + std::to_string(NSlices) + " slices";
}

std::optional<std::string> ReadSlice(Scan& scan, std::string_view value) {
  std::vector<int> c;
  if (auto fault = ReadCells(scan, "--slice", value, 4, "X0,Y0,X1,Y1", c)) return fault;
  // The coordinates are checked before a slot is taken, so a refused value never uses up a slot.
  if (auto fault = TakeSlot(scan)) return fault;
  scan.Add(Slice{c[0], c[1], c[2], c[3]});
  return std::nullopt;
}

// A drag as the window saw it: the pointer may be released far off the view.
static constexpr int kMaxDrawnCell = 100000;

// Coordinates may lie far off the grid, up to ±kMaxDrawnCell, because the window clamps the
// samples. Apart from that range, this reads like --slice and adds the same Slice action.
std::optional<std::string> ReadDrawnSlice(Scan& scan, std::string_view value) {
  const std::string rule = "use X0,Y0,X1,Y1, whole numbers from -" + std::to_string(kMaxDrawnCell) +
                           " to " + std::to_string(kMaxDrawnCell);
  const std::optional<std::vector<int>> c = WholeIntList(value, 4);
  if (!c) {
    // A number past int's range, as with ReadCells. Here a negative one is reported as too far off
    // the grid.
    if (const int beyond = WholeIntListBeyond(value, 4); beyond != 0)
      return (beyond > 0 ? "too large; " : "a cell too far off the grid; ") + rule;
    return "not 4 whole numbers separated by ','; " + rule;
  }
  for (const int v : *c)
    if (v < -kMaxDrawnCell || v > kMaxDrawnCell) return "a cell too far off the grid; " + rule;
  // As in ReadSlice, the slot is taken only after all four numbers pass.
  if (auto fault = TakeSlot(scan)) return fault;
  scan.Add(Slice{(*c)[0], (*c)[1], (*c)[2], (*c)[3]});
  return std::nullopt;
}

std::optional<std::string> ReadCloseSlice(Scan& scan, std::string_view value) {
  const std::optional<int> slot = WholeInt(value);
  const std::string rule = "use a slot from 0 to " + std::to_string(NSlices - 1);
  if (!slot) return NotWholeFault(value, rule, rule);
  if (!SlotSet::IsSlot(*slot)) return "out of range; " + rule;
  // The check follows the slots opened and closed so far along the line. Example: after two
  // --slice, slots 0 and 1 are taken. Then --close-slice 0 passes, and --close-slice 2 is refused
  // with "the open slots are 1".
  if (!scan.open.Taken(*slot)) {
    std::string open;
    for (int k = 0; k < NSlices; ++k)
      if (scan.open.Taken(k)) open += (open.empty() ? "" : ", ") + std::to_string(k);
    return "no slice is open in that slot here; " +
           (open.empty() ? std::string("none is open") : "the open slots are " + open);
  }
  // Freeing the slot lets a later --slice take it again, since it may now be the lowest free slot.
  scan.open.Free(*slot);
  scan.Add(CloseSlice{*slot});
  return std::nullopt;
}

std::optional<std::string> ReadAt(Scan& scan, std::string_view value) {
  const std::optional<int> step = WholeInt(value);
  if (!step)
    return NotWholeFault(value, "use a whole number of steps from 0 to " + kLargestInt,
                         "use a whole number of steps, at least 0");
  // WholeInt accepts negative numbers, so they are refused here with a rule that names no upper
  // limit.
  if (*step < 0) return "out of range; use a whole number of steps, at least 0";
  // lastAt starts at 0, so steps may repeat but may not go down. "--at 10 --at 10" passes; "--at
  // 10 --at 5" is refused. The scan is shared with the session files that --play reads, so this
  // order holds across them too.
  if (*step < scan.lastAt)
    return "before the earlier --at " + std::to_string(scan.lastAt) + "; give the steps in order";
  scan.lastAt = *step;
  scan.Add(AtStep{*step});
  return std::nullopt;
}

// Takes no value. The action is recorded in every mode; the help says a batch run ignores it.
std::optional<std::string> ReadPause(Scan& scan, std::string_view) {
  scan.Add(PauseRun{});
  return std::nullopt;
}
std::optional<std::string> ReadResume(Scan& scan, std::string_view) {
  scan.Add(ResumeRun{});
  return std::nullopt;
}

std::optional<std::string> ReadField(Scan& scan, std::string_view value) {
  if (value.empty()) return "an empty path; use the path of a field CSV file";
  // A session file's field files lie beside it: a folder of both can be shared as it is.
  const std::filesystem::path path{std::string(value)};
  // One place is recorded for each --field, in the same order as the LoadField actions: empty for
  // the command line, and "FILE: line N: " inside a session file. A fault of the n-th field file
  // can then be named by the n-th place.
  scan.parsed.fieldPlaces.push_back(scan.inFile ? scan.place : std::string());
  // A relative path in a session file is joined to that file's folder. For example, folder "runs"
  // and "--field start.csv" give "runs/start.csv". Paths on the command line, absolute paths, and
  // paths read while the folder is empty are used as given.
  if (scan.inFile && path.is_relative() && !scan.folder.empty())
    scan.Add(LoadField{(std::filesystem::path(scan.folder) / path).string()});
  else
    scan.Add(LoadField{std::string(value)});
  return std::nullopt;
}

std::optional<std::string> ReadPlay(Scan& scan, std::string_view value) {
  if (value.empty()) return "an empty path; use the path of a session file";
  // The flag is set before the file is read, so it stays set even when reading fails. The file's
  // lines go into this same scan, so its actions land at this place among the others.
  scan.play_given = true;
  return ReadSessionFile(scan, value);
}

std::optional<std::string> ReadPaused(Scan& scan, std::string_view) {
  scan.Add(PressPause{});
  return std::nullopt;
}

// A batch setting given at most once.
static std::optional<std::string> Once(bool& given) {
  // The flag is set before the option's value is checked, so an option counts as given even if its
  // value is then refused.
  if (given) return "given twice; give it once";
  given = true;
  return std::nullopt;
}

// Each name maps to its enumerator's int, and the cast in ReadChartWindows turns the found item
// back into ChartWindows.
static constexpr std::array<NamedItem, 2> kChartWindowsNames = {
    {{"default", static_cast<int>(ChartWindows::Default)},
     {"beside", static_cast<int>(ChartWindows::Beside)}}};

std::optional<std::string> ReadChartWindows(Scan& scan, std::string_view value) {
  // The repeat check comes first, so a second --chart-windows is refused even when its value is
  // valid.
  if (auto fault = Once(scan.chart_windows_given)) return fault;
  int item = 0;
  if (auto fault = ReadChoice(kChartWindowsNames, "place", value, item)) return fault;
  scan.parsed.chartWindows = static_cast<ChartWindows>(item);
  return std::nullopt;
}

std::optional<std::string> ReadRecord(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.record_given)) return fault;
  // Only an empty path is refused here. The path is stored as given.
  if (value.empty()) return "an empty path; use the path of a file to record to";
  scan.parsed.record = std::string(value);
  return std::nullopt;
}

// Shared by --steps and --every, each at least 1. "0" is out of range, and "abc" is not a whole
// number. `count` is written only on success, so the field keeps its earlier value otherwise.
static std::optional<std::string> ReadCount(std::string_view value, int& count) {
  const std::optional<int> n = WholeInt(value);
  if (!n)
    return NotWholeFault(value, "use a whole number from 1 to " + kLargestInt,
                         "use a whole number of at least 1");
  if (*n < 1) return "out of range; use a whole number of at least 1";
  count = *n;
  return std::nullopt;
}

std::optional<std::string> ReadSteps(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.steps_given)) return fault;
  return ReadCount(value, scan.parsed.batch.steps);
}

std::optional<std::string> ReadEvery(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.every_given)) return fault;
  return ReadCount(value, scan.parsed.batch.every);
}

std::optional<std::string> ReadOutput(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.output_given)) return fault;
  if (value.empty()) return "an empty path; use the path of a folder";
  scan.parsed.batch.output = std::string(value);
  return std::nullopt;
}

// These flags have no repeat check, so giving one twice simply sets it again.
std::optional<std::string> ReadBatch(Scan& scan, std::string_view) {
  scan.parsed.batch.batch = true;
  return std::nullopt;
}
std::optional<std::string> ReadForce(Scan& scan, std::string_view) {
  scan.parsed.batch.force = true;
  return std::nullopt;
}
std::optional<std::string> ReadQuiet(Scan& scan, std::string_view) {
  scan.parsed.batch.quiet = true;
  return std::nullopt;
}

std::optional<std::string> ReadAnimation(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.animation_given)) return fault;
  // The format is judged from the file name by AnimationFormatOf. The path is stored as given.
  if (!AnimationFormatOf(value))
    return std::string("not a known format; use a file name ending in ")
        .append(kAnimationExtensions);
  scan.parsed.batch.animation = std::string(value);
  return std::nullopt;
}

// A whole number from `low` to `high`, or what is wrong with it.
static std::optional<std::string> ReadBounded(std::string_view value, int low, int high,
                                              int& number) {
  // Both ends are inclusive. The rule names them, e.g. "use a whole number from 1 to 120" for
  // --fps as its help gives the range.
  const std::string rule =
      "use a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  const std::optional<int> n = WholeInt(value);
  if (!n) return NotWholeFault(value, rule, rule);
  if (*n < low || *n > high) return "out of range; " + rule;
  number = *n;
  return std::nullopt;
}

std::optional<std::string> ReadFps(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.fps_given)) return fault;
  // The value goes straight into the batch settings once it is in range.
  return ReadBounded(value, kMinFps, kMaxFps, scan.parsed.batch.fps);
}

std::optional<std::string> ReadScale(Scan& scan, std::string_view value) {
  if (auto fault = Once(scan.scale_given)) return fault;
  return ReadBounded(value, kMinScale, kMaxScale, scan.parsed.batch.scale);
}

}  // namespace parser
