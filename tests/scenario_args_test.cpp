// The command line's scenario options: the actions and batch settings good lines give, in their
// order, the arguments passed on, the first fault of bad lines, and the options written back for
// each action reading back as the same action.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/repeat_command.h"
#include "cli/scenario_args.h"

namespace {

using Args = std::vector<std::string>;

// One accepted command line and everything ParseScenarioArgs must give for it. The table below
// fills it by aggregate order, so the four fields must stay in this order.
struct GoodLine {
  // The arguments as the program receives them, without its own name. Each option is written
  // either as "--opt value" or as "--opt=value".
  Args args;
  // Every action the line gives, in the order of its options however they interleave. The vector
  // is compared whole, so a missing, extra or reordered action fails the line.
  std::vector<ScenarioAction> actions;
  // The arguments not taken as ours, kept in their original order. These are Qt's options with
  // their values, misspelt options, --help, --version, and "--" with everything after it.
  Args other;
  // The batch settings read, or kNoBatch for lines without --batch. In the table its fields run:
  // whether --batch was given, --steps, --every, --output, --force, --quiet, then three that stay
  // empty or zero in every line here. A --steps given before --batch still counts.
  BatchOptions batch;
};

// The window's defaults: no batch run.
const BatchOptions kNoBatch{};

// Worked numbers for the table. A diffusion value is a bar position in steps of 0.0001, so
// "0.0037" gives 37, "0.01" gives 100, ".005" gives 50, "1e-4" gives 1 and "-0" gives 0. The blob
// sizes small, medium and large give 0, 1 and 2. "--at 007" reads as 7. A --field value that
// starts with "--" is still taken as the path when written with "=".
const GoodLine kGoodLines[] = {
    {{}, {}, {}, kNoBatch},
    {{"--flow", "swirl"}, {ChooseFlow{FlowPattern::Swirl}}, {}, kNoBatch},
    {{"--flow=left-to-right", "--flow", "diag-down", "--flow=explode", "--flow", "still",
      "--flow=implode", "--flow", "wave"},
     {ChooseFlow{FlowPattern::LeftToRight}, ChooseFlow{FlowPattern::DiagDown},
      ChooseFlow{FlowPattern::Explode}, ChooseFlow{FlowPattern::Still},
      ChooseFlow{FlowPattern::Implode}, ChooseFlow{FlowPattern::Wave}},
     {},
     kNoBatch},
    {{"--scheme", "lax-wendroff", "--scheme=upwind"},
     {ChooseScheme{SchemeLaxWendroff}, ChooseScheme{SchemeSimpleUpwind}},
     {},
     kNoBatch},
    // The bar's ends and steps, in the forms a decimal may take.
    {{"--diffusion", "0", "--diffusion=0.01", "--diffusion", "0.0001", "--diffusion=1e-4",
      "--diffusion", "0.0037", "--diffusion=-0", "--diffusion", ".005", "--diffusion=0.00990"},
     {SetDiffusionPosition{0}, SetDiffusionPosition{100}, SetDiffusionPosition{1},
      SetDiffusionPosition{1}, SetDiffusionPosition{37}, SetDiffusionPosition{0},
      SetDiffusionPosition{50}, SetDiffusionPosition{99}},
     {},
     kNoBatch},
    {{"--blob-size=large", "--blob-size", "small", "--blob-size", "medium"},
     {ChooseBlobSize{2}, ChooseBlobSize{0}, ChooseBlobSize{1}},
     {},
     kNoBatch},
    {{"--blob-temperature", "0", "--blob-temperature=1", "--blob-temperature", "0.3",
      "--blob-temperature=2.5e-1"},
     {SetBlobTemperature{0.0}, SetBlobTemperature{1.0}, SetBlobTemperature{0.3},
      SetBlobTemperature{0.25}},
     {},
     kNoBatch},
    {{"--deposit", "30,75", "--deposit=0,0", "--deposit", "150,150", "--deposit=150,0"},
     {Deposit{30, 75}, Deposit{0, 0}, Deposit{150, 150}, Deposit{150, 0}},
     {},
     kNoBatch},
    {{"--slice", "0,0,150,150", "--slice=10,20,30,40", "--slice", "5,5,5,5", "--slice=150,0,0,150"},
     {Slice{0, 0, 150, 150}, Slice{10, 20, 30, 40}, Slice{5, 5, 5, 5}, Slice{150, 0, 0, 150}},
     {},
     kNoBatch},
    {{"--field", "start.csv", "--field=dir/with space.csv", "--field=--odd.csv"},
     {LoadField{"start.csv"}, LoadField{"dir/with space.csv"}, LoadField{"--odd.csv"}},
     {},
     kNoBatch},
    {{"--paused", "--paused"}, {PressPause{}, PressPause{}}, {}, kNoBatch},
    // Different options keep their order, however they interleave.
    {{"--deposit", "1,2", "--flow", "wave", "--deposit=3,4", "--paused", "--slice", "1,1,9,9",
      "--blob-size", "large", "--deposit", "5,6", "--diffusion", "0.002", "--field", "f.csv",
      "--deposit", "7,8"},
     {Deposit{1, 2}, ChooseFlow{FlowPattern::Wave}, Deposit{3, 4}, PressPause{}, Slice{1, 1, 9, 9},
      ChooseBlobSize{2}, Deposit{5, 6}, SetDiffusionPosition{20}, LoadField{"f.csv"},
      Deposit{7, 8}},
     {},
     kNoBatch},
    // Qt's options with their values, --help, --version and misspelt options are passed on in
    // their order, among ours.
    {{"-platform", "offscreen", "--flow", "swirl", "-style", "fusion", "--help", "--flwo", "x",
      "--deposit=2,3", "-display", ":0", "--version", "--flow-pattern=wave"},
     {ChooseFlow{FlowPattern::Swirl}, Deposit{2, 3}},
     {"-platform", "offscreen", "-style", "fusion", "--help", "--flwo", "x", "-display", ":0",
      "--version", "--flow-pattern=wave"},
     kNoBatch},
    // Nothing from "--" on is ours.
    {{"--flow", "still", "--", "--flow", "wave", "--slice"},
     {ChooseFlow{FlowPattern::Still}},
     {"--", "--flow", "wave", "--slice"},
     kNoBatch},
    {{"--flow", "wave", "--", "--batch", "--steps", "5"},
     {ChooseFlow{FlowPattern::Wave}},
     {"--", "--batch", "--steps", "5"},
     kNoBatch},
    // Batch settings, before and after --batch, in both forms, among actions.
    {{"--steps", "500", "--deposit", "75,75", "--batch", "--every=50", "--output", "out", "--force",
      "--quiet", "--flow=swirl"},
     {Deposit{75, 75}, ChooseFlow{FlowPattern::Swirl}},
     {},
     {true, 500, 50, "out", true, true, "", 0, 0}},
    {{"--batch", "--steps=1"}, {}, {}, {true, 1, 0, "", false, false, "", 0, 0}},
    {{"-platform", "offscreen", "--batch", "--steps", "2147483647", "--every", "1"},
     {},
     {"-platform", "offscreen"},
     {true, 2147483647, 1, "", false, false, "", 0, 0}},
    // Steps of --at in order, equal ones allowed, among other actions; the actions before the
    // first --at stay before it.
    {{"--flow", "wave", "--deposit", "1,2", "--at", "0", "--pause", "--at=3", "--resume", "--at",
      "3", "--at=3", "--deposit", "3,4", "--at", "2147483647"},
     {ChooseFlow{FlowPattern::Wave}, Deposit{1, 2}, AtStep{0}, PauseRun{}, AtStep{3}, ResumeRun{},
      AtStep{3}, AtStep{3}, Deposit{3, 4}, AtStep{2147483647}},
     {},
     kNoBatch},
    {{"--at=7", "--at", "007"}, {AtStep{7}, AtStep{7}}, {}, kNoBatch},
    // Closing a slot frees it for the next slice, which takes the lowest free slot: after 0, 1, 2
    // and a close of 1, the next takes 1 (so it can be closed again) and the one after takes 3.
    {{"--slice", "0,0,1,1", "--slice",         "0,0,2,2",
      "--slice", "0,0,3,3", "--close-slice",   "1",
      "--slice", "0,0,4,4", "--close-slice=1", "--close-slice",
      "0",       "--slice", "0,0,5,5",         "--slice",
      "0,0,6,6", "--slice", "0,0,7,7",         "--close-slice",
      "3"},
     {Slice{0, 0, 1, 1}, Slice{0, 0, 2, 2}, Slice{0, 0, 3, 3}, CloseSlice{1}, Slice{0, 0, 4, 4},
      CloseSlice{1}, CloseSlice{0}, Slice{0, 0, 5, 5}, Slice{0, 0, 6, 6}, Slice{0, 0, 7, 7},
      CloseSlice{3}},
     {},
     kNoBatch},
    // Four open, one closed, a fifth: at most four at once, not four in all.
    {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--drawn-slice", "-1,0,3,3", "--slice", "0,0,4,4",
      "--close-slice", "2", "--drawn-slice", "0,0,500,5", "--close-slice", "2"},
     {Slice{0, 0, 1, 1}, Slice{0, 0, 2, 2}, Slice{-1, 0, 3, 3}, Slice{0, 0, 4, 4}, CloseSlice{2},
      Slice{0, 0, 500, 5}, CloseSlice{2}},
     {},
     kNoBatch},
    // Drawn slices: ends off the grid up to 100000 cells either way, and on it.
    {{"--drawn-slice", "-100000,100000,0,0", "--drawn-slice=-5,-5,200,200", "--drawn-slice",
      "100000,-100000,-100000,100000", "--drawn-slice", "0,0,150,150"},
     {Slice{-100000, 100000, 0, 0}, Slice{-5, -5, 200, 200},
      Slice{100000, -100000, -100000, 100000}, Slice{0, 0, 150, 150}},
     {},
     kNoBatch},
    {{"--pause", "--resume", "--pause", "--batch", "--steps", "4", "--resume"},
     {PauseRun{}, ResumeRun{}, PauseRun{}, ResumeRun{}},
     {},
     {true, 4, 0, "", false, false, "", 0, 0}},
};

// Each good line is checked for its actions, its passed-on arguments and its batch settings. A
// line refused with a UsageError is reported with its message and skipped, so the rest of the
// table still runs.
TEST(ParseScenarioArgs, GoodLinesGiveTheirActionsInOrder) {
  for (const GoodLine& line : kGoodLines) {
    // Joins the arguments, each followed by a space, so {"--flow","swirl"} gives "--flow swirl ".
    // Every failure below then names the line it came from.
    std::string shown;
    for (const std::string& a : line.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto result = ParseScenarioArgs(line.args);
    // This check comes before std::get<ParsedArgs>. That call would throw std::bad_variant_access
    // on a UsageError and end the whole test at the first refused line.
    if (!std::holds_alternative<ParsedArgs>(result)) {
      // Gives the parser's own message, so the reason for refusing a line meant to be good is
      // shown.
      ADD_FAILURE() << std::get<UsageError>(result).message;
      continue;
    }
    const ParsedArgs& parsed = std::get<ParsedArgs>(result);
    // ScenarioAction values compare with ==. Both the kind of each action and its values must
    // match, e.g. SetDiffusionPosition{37}, not {36}.
    EXPECT_EQ(parsed.scenario.actions, line.actions);
    // Order matters here too: Qt's "-platform offscreen" must stay a pair, in place among the
    // other passed-on arguments.
    EXPECT_EQ(parsed.other, line.other);
    // BatchOptions is compared whole. A setting read wrongly, or one set by an option that should
    // not touch it, fails here even when the actions match.
    EXPECT_EQ(parsed.batch, line.batch);
  }
}

// One refused command line, and the fault that ParseScenarioArgs must report for the first bad
// option in it.
struct BadLine {
  Args args;
  // The option as named on the line, without "=" and without its value.
  std::string option;
  // The text after "=", or the argument that follows. It is empty when no value is given. It is
  // also empty for an option refused for its mode when written in the separate form, as with
  // "--steps 5" without --batch, since the next argument is not taken as its value.
  std::string value;
  std::string says;  // a part of the message
};

// Worked numbers for the table. Cells run from 0 to 150, so 151 and -1 are outside. The diffusion
// bar runs from 0 to 0.01 in steps of 0.0001, so 0.00015 falls between two steps. The --animation
// advice divides the run's steps by 250: 1000 steps give --every 4, and 100 steps still give 1. In
// the last entry a newline is written as \n and a tab as \x09.
const BadLine kBadLines[] = {
    {{"--flow", "sideways"},
     "--flow",
     "sideways",
     "--flow \"sideways\": unknown flow; use one of left-to-right, diag-down, explode, swirl, "
     "still, implode, wave"},
    {{"--flow=Swirl"}, "--flow", "Swirl", "unknown flow"},
    {{"--flow="}, "--flow", "", "--flow \"\": unknown flow"},
    {{"--scheme", "lax"}, "--scheme", "lax", "unknown scheme; use one of upwind, lax-wendroff"},
    {{"--blob-size=huge"}, "--blob-size", "huge", "unknown blob size; use one of small, medium"},
    // Diffusion: outside the bar, between its steps, and not numbers at all.
    {{"--diffusion", "0.02"}, "--diffusion", "0.02", "out of range; use a number from 0 to 0.01"},
    {{"--diffusion", "0.0101"}, "--diffusion", "0.0101", "out of range"},
    {{"--diffusion=-0.0001"}, "--diffusion", "-0.0001", "out of range"},
    {{"--diffusion", "0.00015"}, "--diffusion", "0.00015", "in steps of 0.0001"},
    {{"--diffusion", "0.0001000001"}, "--diffusion", "0.0001000001", "not a step"},
    {{"--diffusion", "1e-3x"}, "--diffusion", "1e-3x", "not a number"},
    {{"--diffusion", "+0.001"}, "--diffusion", "+0.001", "not a number"},
    {{"--diffusion", "0,001"}, "--diffusion", "0,001", "not a number"},
    {{"--diffusion", " 0.001"}, "--diffusion", " 0.001", "not a number"},
    {{"--diffusion", "0.001 "}, "--diffusion", "0.001 ", "not a number"},
    {{"--diffusion", "nan"}, "--diffusion", "nan", "not a number"},
    {{"--diffusion=inf"}, "--diffusion", "inf", "not a number"},
    {{"--diffusion="}, "--diffusion", "", "not a number"},
    {{"--diffusion", "1e999"}, "--diffusion", "1e999", "not a number"},
    {{"--diffusion", "0x1p-10"}, "--diffusion", "0x1p-10", "not a number"},
    // Blob temperature.
    {{"--blob-temperature", "1.0000001"}, "--blob-temperature", "1.0000001", "out of range"},
    {{"--blob-temperature", "-0.1"}, "--blob-temperature", "-0.1", "from 0 to 1"},
    {{"--blob-temperature=0.5.5"}, "--blob-temperature", "0.5.5", "not a number"},
    {{"--blob-temperature=-inf"}, "--blob-temperature", "-inf", "not a number"},
    {{"--blob-temperature=NaN"}, "--blob-temperature", "NaN", "not a number"},
    // Cells.
    {{"--deposit", "151,0"}, "--deposit", "151,0", "a cell outside the grid; use X,Y"},
    {{"--deposit", "0,151"}, "--deposit", "0,151", "from 0 to 150"},
    {{"--deposit", "-1,5"}, "--deposit", "-1,5", "outside the grid"},
    {{"--deposit", "1.5,5"}, "--deposit", "1.5,5", "not 2 whole numbers"},
    {{"--deposit", "1,2,3"}, "--deposit", "1,2,3", "not 2 whole numbers"},
    {{"--deposit", "1"}, "--deposit", "1", "not 2 whole numbers"},
    {{"--deposit", "1,"}, "--deposit", "1,", "not 2 whole numbers"},
    {{"--deposit", "+1,2"}, "--deposit", "+1,2", "not 2 whole numbers"},
    {{"--deposit", "1, 2"}, "--deposit", "1, 2", "not 2 whole numbers"},
    {{"--deposit", "99999999999,2"}, "--deposit", "99999999999,2", "too large; use X,Y"},
    {{"--slice", "0,0,0,151"}, "--slice", "0,0,0,151", "outside the grid; use X0,Y0,X1,Y1"},
    {{"--slice=151,0,0,0"}, "--slice", "151,0,0,0", "outside the grid"},
    {{"--slice", "1,2,3"}, "--slice", "1,2,3", "not 4 whole numbers"},
    {{"--slice", "1;2;3;4"}, "--slice", "1;2;3;4", "not 4 whole numbers"},
    {{"--slice", "0,0,1,1", "--flow", "wave", "--slice=0,0,2,2", "--slice", "0,0,3,3", "--slice",
      "0,0,4,4", "--slice", "1,2,3,4"},
     "--slice",
     "1,2,3,4",
     "--slice \"1,2,3,4\": a fifth slice; at most 4 slices"},
    {{"--field="}, "--field", "", "an empty path"},
    // Missing values and values where none belong.
    {{"--flow"}, "--flow", "", "--flow: a value is missing; write --flow NAME"},
    {{"--deposit", "--flow", "wave"}, "--deposit", "", "a value is missing; write --deposit X,Y"},
    {{"--slice", "--"}, "--slice", "", "a value is missing"},
    {{"--paused=yes"}, "--paused", "yes", "--paused \"yes\": takes no value"},
    {{"--paused="}, "--paused", "", "takes no value"},
    {{"--batch=1", "--steps", "5"}, "--batch", "1", "takes no value"},
    {{"--batch", "--steps", "5", "--quiet=no"}, "--quiet", "no", "takes no value"},
    // Options of the wrong mode, wherever --batch stands.
    {{"--batch", "--steps", "5", "--paused"}, "--paused", "", "for the window only"},
    {{"--paused", "--batch", "--steps", "5"}, "--paused", "", "not with --batch"},
    {{"--steps", "5"}, "--steps", "", "for a batch run only; give --batch too"},
    {{"--every=5"}, "--every", "5", "for a batch run only"},
    {{"--output", "out"}, "--output", "", "for a batch run only"},
    {{"--force"}, "--force", "", "nothing to replace; give it with --batch or --record"},
    {{"--quiet"}, "--quiet", "", "for a batch run only"},
    // Batch settings.
    {{"--batch"}, "--batch", "", "the number of steps is missing; give --steps N"},
    {{"--batch", "--every", "10"}, "--batch", "", "give --steps N"},
    {{"--batch", "--steps", "0"}, "--steps", "0", "out of range; use a whole number of at least 1"},
    {{"--batch", "--steps", "-3"}, "--steps", "-3", "out of range"},
    {{"--batch", "--steps", "1e3"}, "--steps", "1e3", "not a whole number"},
    {{"--batch", "--steps", "2147483648"}, "--steps", "2147483648", "too large"},
    {{"--batch", "--steps=10", "--every", "0"}, "--every", "0", "at least 1"},
    {{"--batch", "--steps=10", "--every", "x"}, "--every", "x", "not a whole number"},
    {{"--batch", "--steps=10", "--steps=20"}, "--steps", "20", "given twice"},
    {{"--batch", "--steps=1", "--output", "a", "--output=b"}, "--output", "b", "given twice"},
    {{"--batch", "--steps=1", "--output="}, "--output", "", "an empty path"},
    {{"--batch", "--steps"}, "--steps", "", "a value is missing; write --steps N"},
    // The first fault from the left is the one named.
    {{"--deposit", "5,5", "--flow", "up", "--deposit", "500,5"}, "--flow", "up", "unknown flow"},
    {{"--deposit", "500,5", "--flow", "up"}, "--deposit", "500,5", "outside the grid"},
    // --at: steps in order, whole numbers of at least 0.
    {{"--at", "5", "--at", "4"},
     "--at",
     "4",
     "--at \"4\": before the earlier --at 5; give the steps in order"},
    {{"--at", "3", "--flow", "wave", "--at=7", "--deposit", "1,1", "--at", "6"},
     "--at",
     "6",
     "before the earlier --at 7"},
    {{"--at", "1", "--at", "0"}, "--at", "0", "before the earlier --at 1"},
    {{"--at", "-1"}, "--at", "-1", "--at \"-1\": out of range; use a whole number of steps"},
    {{"--at=-2147483648"}, "--at", "-2147483648", "out of range"},
    {{"--at", "1.5"}, "--at", "1.5", "not a whole number; use a whole number of steps, at least 0"},
    {{"--at="}, "--at", "", "not a whole number"},
    {{"--at", "1e3"}, "--at", "1e3", "not a whole number"},
    {{"--at", "+5"}, "--at", "+5", "not a whole number"},
    {{"--at", " 5"}, "--at", " 5", "not a whole number"},
    {{"--at", "5 "}, "--at", "5 ", "not a whole number"},
    {{"--at", "0x10"}, "--at", "0x10", "not a whole number"},
    {{"--at", "2147483648"}, "--at", "2147483648", "too large"},
    {{"--at"}, "--at", "", "--at: a value is missing; write --at N"},
    {{"--at", "--pause"}, "--at", "", "a value is missing"},
    // --close-slice: only a slot that holds an open slice here.
    {{"--close-slice", "0"},
     "--close-slice",
     "0",
     "--close-slice \"0\": no slice is open in that slot here; none is open"},
    {{"--slice", "0,0,1,1", "--close-slice", "1"},
     "--close-slice",
     "1",
     "no slice is open in that slot here; the open slots are 0;"},
    {{"--slice", "0,0,1,1", "--close-slice", "0", "--close-slice", "0"},
     "--close-slice",
     "0",
     "none is open"},
    // After 0, 1, 2 and a close of 1, the next slice took 1, not 3.
    {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--close-slice", "1",
      "--slice", "0,0,4,4", "--close-slice", "3"},
     "--close-slice",
     "3",
     "the open slots are 0, 1, 2;"},
    {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--slice", "0,0,4,4",
      "--close-slice", "4"},
     "--close-slice",
     "4",
     "--close-slice \"4\": out of range; use a slot from 0 to 3"},
    {{"--close-slice=-1"}, "--close-slice", "-1", "out of range; use a slot from 0 to 3"},
    {{"--close-slice", "x"}, "--close-slice", "x", "not a whole number; use a slot from 0 to 3"},
    {{"--close-slice="}, "--close-slice", "", "not a whole number"},
    {{"--close-slice", "1.0"}, "--close-slice", "1.0", "not a whole number"},
    {{"--close-slice"}, "--close-slice", "", "a value is missing; write --close-slice K"},
    // A fifth slice open at once, whichever option opens it, and after a close and a reopen.
    {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--close-slice", "1",
      "--slice", "0,0,4,4", "--drawn-slice", "-1,-1,5,5", "--drawn-slice", "-1,-1,6,6"},
     "--drawn-slice",
     "-1,-1,6,6",
     "--drawn-slice \"-1,-1,6,6\": a fifth slice; at most 4 slices"},
    // --drawn-slice: four whole numbers within 100000 cells of the origin either way.
    {{"--drawn-slice", "100001,0,0,0"},
     "--drawn-slice",
     "100001,0,0,0",
     "a cell too far off the grid; use X0,Y0,X1,Y1, whole numbers from -100000 to 100000"},
    {{"--drawn-slice=0,0,0,-100001"}, "--drawn-slice", "0,0,0,-100001", "too far off the grid"},
    {{"--drawn-slice", "0,-100001,0,0"}, "--drawn-slice", "0,-100001,0,0", "too far off"},
    {{"--drawn-slice", "1,2,3"}, "--drawn-slice", "1,2,3", "not 4 whole numbers separated by ','"},
    {{"--drawn-slice", "1,2,3,4,5"}, "--drawn-slice", "1,2,3,4,5", "not 4 whole numbers"},
    {{"--drawn-slice", "1.0,2,3,4"}, "--drawn-slice", "1.0,2,3,4", "not 4 whole numbers"},
    {{"--drawn-slice", "1,+2,3,4"}, "--drawn-slice", "1,+2,3,4", "not 4 whole numbers"},
    {{"--drawn-slice", "9999999999,0,0,0"}, "--drawn-slice", "9999999999,0,0,0", "too large"},
    {{"--drawn-slice="}, "--drawn-slice", "", "not 4 whole numbers"},
    {{"--drawn-slice"}, "--drawn-slice", "", "a value is missing; write --drawn-slice X0,Y0,X1,Y1"},
    // An animation without --every would be the last step's one frame: the advice counts the
    // run's steps.
    {{"--batch", "--steps", "1000", "--animation", "a.mp4"},
     "--animation",
     "a.mp4",
     "--animation \"a.mp4\": needs --every K, the steps from one frame to the next (without it "
     "the only frame is the last step's); for about 10 s at 25 frames a second take the run's "
     "steps / 250: --every 4 for these 1000 steps"},
    {{"--animation=a.gif", "--batch", "--output", "o", "--steps", "100"},
     "--animation",
     "a.gif",
     "--every 1 for these 100 steps"},
    // --pause and --resume take no value.
    {{"--pause=1"}, "--pause", "1", "--pause \"1\": takes no value"},
    {{"--resume="}, "--resume", "", "takes no value"},
    // A value that would break the message's line is spelled out.
    {{"--flow", "a\nb\tc"}, "--flow", "a\nb\tc", "--flow \"a\\nb\\x09c\": unknown flow"},
};

// Each bad line must be refused with the expected option and value. Its message must hold the
// expected part, contain no newline and end in "; see --help".
TEST(ParseScenarioArgs, BadLinesNameTheirFirstFaultInOneLine) {
  for (const BadLine& line : kBadLines) {
    std::string shown;
    // Builds the same space-joined trace as the good-line test, so a failure names its line.
    for (const std::string& a : line.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto result = ParseScenarioArgs(line.args);
    // A line that parses is reported as "accepted" and skipped. This way std::get<UsageError>
    // below never meets a ParsedArgs.
    if (!std::holds_alternative<UsageError>(result)) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    const UsageError& e = std::get<UsageError>(result);
    EXPECT_EQ(e.option, line.option);
    EXPECT_EQ(e.value, line.value);
    // find only needs the expected part somewhere in the message. Most entries give just the
    // reason, while some give the full text from the option onwards.
    EXPECT_NE(e.message.find(line.says), std::string::npos) << e.message;
    // The message must stay one line even when the value held a newline. The last table entry,
    // "a\nb\tc", has to be written with escapes.
    EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    const std::string end = "; see --help";
    // The size check comes first. With a message shorter than the ending, size() - end.size()
    // would wrap around and compare would throw std::out_of_range.
    EXPECT_TRUE(e.message.size() >= end.size() &&
                e.message.compare(e.message.size() - end.size(), end.size(), end) == 0)
        << e.message;
  }
}

// A whole number beyond int's range is too large, or below the option's range, never "not a
// whole number": above, the message gives the largest value allowed. Every option that takes
// whole numbers, at int's edge and far past it.
TEST(ParseScenarioArgs, WholeNumbersBeyondIntAreTooLargeOrOutOfRange) {
  // In each case the last argument carries the number at fault, either as "--opt=value" or as the
  // value alone. The loop relies on this to find the value.
  const struct {
    Args args;
    std::string says;  // what follows the option and its value
  } cases[] = {
      {{"--batch", "--steps", "2147483648"}, "too large; use a whole number from 1 to 2147483647"},
      {{"--batch", "--steps=99999999999999999999999999"},
       "too large; use a whole number from 1 to 2147483647"},
      {{"--batch", "--steps", "-2147483649"}, "out of range; use a whole number of at least 1"},
      {{"--batch", "--steps", "5", "--every", "2147483648"},
       "too large; use a whole number from 1 to 2147483647"},
      {{"--at", "1000000000000"}, "too large; use a whole number of steps from 0 to 2147483647"},
      {{"--at", "-1000000000000"}, "out of range; use a whole number of steps, at least 0"},
      {{"--close-slice", "2147483648"}, "too large; use a slot from 0 to 3"},
      {{"--close-slice", "-2147483649"}, "out of range; use a slot from 0 to 3"},
      {{"--batch", "--steps", "5", "--animation", "a.mp4", "--fps", "4294967296"},
       "too large; use a whole number from 1 to 120"},
      {{"--batch", "--steps", "5", "--scale", "2147483648"},
       "too large; use a whole number from 1 to 8"},
      {{"--batch", "--steps", "5", "--scale", "-2147483649"},
       "out of range; use a whole number from 1 to 8"},
      {{"--deposit", "1,2147483648"}, "too large; use X,Y, whole numbers from 0 to 150"},
      {{"--deposit", "-2147483649,1"}, "a cell outside the grid; use X,Y"},
      {{"--slice", "0,0,0,1" + std::string(30, '0')},
       "too large; use X0,Y0,X1,Y1, whole numbers from 0 to 150"},
      // Above wins over below: it is the value that must shrink.
      {{"--slice", "-9999999999,0,0,9999999999"}, "too large; use X0,Y0,X1,Y1"},
      {{"--drawn-slice", "0,2147483648,0,0"},
       "too large; use X0,Y0,X1,Y1, whole numbers from -100000 to 100000"},
      {{"--drawn-slice", "0,-2147483649,0,0"}, "a cell too far off the grid; use X0,Y0,X1,Y1"},
      // Beyond int but no whole number, or not the list's length: as before.
      {{"--at", "2147483648x"}, "not a whole number"},
      {{"--at", "+2147483648"}, "not a whole number"},
      {{"--deposit", "2147483648"}, "not 2 whole numbers separated by ','"},
      {{"--deposit", "2147483648,x"}, "not 2 whole numbers separated by ','"},
  };
  // Unlike the table tests, an accepted line ends this test at once through ASSERT_TRUE.
  for (const auto& c : cases) {
    // Traces the last argument, the one that holds the number at fault.
    SCOPED_TRACE(c.args.back());
    const auto result = ParseScenarioArgs(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(result));
    const UsageError& e = std::get<UsageError>(result);
    // Takes the text after the first '='. With no '=', find returns npos and npos + 1 wraps to 0,
    // so the whole argument is the value. For example, "2147483648" stays whole, while
    // "--steps=999..." gives "999...".
    const std::string value = c.args.back().substr(c.args.back().find('=') + 1);
    // rfind starting at position 0 can only match at the start. This checks that the message
    // begins with the option, the quoted value, ": " and the expected text, e.g. --steps
    // "2147483648": too large; use a whole number from 1 to 2147483647.
    EXPECT_EQ(e.message.rfind(e.option + " \"" + e.value + "\": " + c.says, 0), 0u) << e.message;
    // The value reported must be the whole number as written, not a clipped or converted one.
    EXPECT_EQ(e.value, value);
  }
}

// The message for an argument no option took, which the caller prints: one line whatever the
// argument holds.
TEST(UnknownArgument, NamesTheArgumentInOneLine) {
  const struct {
    std::string arg;
    // When true, the argument is taken as a stray positional one even if it starts with "--", as
    // the "--flow" case shows.
    bool positional;
    std::string message;
  } cases[] = {
      {"--bogus=1", false, "--bogus \"1\": unknown option; see --help"},
      {"--bogus", false, "--bogus: unknown option; see --help"},
      {"-steps", false,
       "-steps: unknown option; write options with two dashes, as --steps; see --help"},
      {"foo", false, "\"foo\": unexpected argument; every option starts with --; see --help"},
      {"--flow", true, "\"--flow\": unexpected argument; every option starts with --; see --help"},
      // Control bytes in the name are spelled out, in quotes.
      {"--bo\ngus", false, "\"--bo\\ngus\": unknown option; see --help"},
      {"--bo\rgus=a\rb", false, "\"--bo\\x0Dgus\" \"a\\x0Db\": unknown option; see --help"},
      {"-\x1b[2J", false, "\"-\\x1B[2J\": unknown option; see --help"},
      {"--del\x7F", false, "\"--del\\x7F\": unknown option; see --help"},
      {"a\nb", false, "\"a\\nb\": unexpected argument; every option starts with --; see --help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arg));
    // The message is compared whole. A name holding control bytes is quoted, with \n for a newline
    // and \xHH in upper-case hex for other such bytes such as CR, ESC and DEL. With "=", the value
    // gets its own quotes.
    EXPECT_EQ(UnknownArgument(c.arg, c.positional).message, c.message);
  }
}

// One action of every kind, with values at the ends of their ranges.
const Scenario kEveryAction{{
    ChooseFlow{FlowPattern::Implode},
    ChooseScheme{SchemeLaxWendroff},
    SetDiffusionPosition{1},
    SetDiffusionPosition{100},
    ChooseBlobSize{0},
    SetBlobTemperature{0.1},
    Deposit{30, 75},
    Slice{0, 150, 150, 0},
    LoadField{"fields/start.csv"},
    PressPause{},
    AtStep{0},
    // A slice with an end off the grid, by one cell at either end of each coordinate, and the
    // farthest a drag may reach.
    Slice{-1, 0, 150, 150},
    Slice{0, 0, 151, 150},
    CloseSlice{2},
    Slice{0, -1, 0, 0},
    CloseSlice{1},
    Slice{0, 0, 0, 151},
    CloseSlice{0},
    Slice{-100000, 100000, 100000, -100000},
    AtStep{12},
    PauseRun{},
    ResumeRun{},
    CloseSlice{2},
    AtStep{2147483647},
}};

// Each action becomes its option and value joined by a space. Positions 1 and 100 give 0.0001 and
// 0.01. A slice with any end off the 0 to 150 grid becomes --drawn-slice. PressPause is written as
// --paused and PauseRun as --pause.
TEST(ScenarioActionText, WritesEachActionAsItsOptions) {
  std::vector<std::string> texts;
  for (const ScenarioAction& a : kEveryAction.actions) texts.push_back(ScenarioActionText(a));
  // The parentheses keep the braced list's commas from being read as macro argument separators by
  // EXPECT_EQ.
  EXPECT_EQ(texts, (std::vector<std::string>{"--flow implode",
                                             "--scheme lax-wendroff",
                                             "--diffusion 0.0001",
                                             "--diffusion 0.01",
                                             "--blob-size small",
                                             "--blob-temperature 0.1",
                                             "--deposit 30,75",
                                             "--slice 0,150,150,0",
                                             "--field fields/start.csv",
                                             "--paused",
                                             "--at 0",
                                             "--drawn-slice -1,0,150,150",
                                             "--drawn-slice 0,0,151,150",
                                             "--close-slice 2",
                                             "--drawn-slice 0,-1,0,0",
                                             "--close-slice 1",
                                             "--drawn-slice 0,0,0,151",
                                             "--close-slice 0",
                                             "--drawn-slice -100000,100000,100000,-100000",
                                             "--at 12",
                                             "--pause",
                                             "--resume",
                                             "--close-slice 2",
                                             "--at 2147483647"}));
}

// A round trip: ScenarioArgs writes the scenario as arguments, and ParseScenarioArgs must read
// back an equal scenario with nothing passed on. kEveryAction keeps at most three slices open.
// Slots 0, 1 and 2 are taken, 2 is closed and the next slice takes 2 again, so the parse accepts
// it.
TEST(ScenarioActionText, ReadsBackAsTheSameActions) {
  // Copied so that kEveryAction stays as written for the other test. The loops below add every
  // value of each range on top of it.
  Scenario scenario = kEveryAction;
  // Each action built in place: pushing a variant temporary makes GCC 12 warn falsely
  // (-Wmaybe-uninitialized) about its std::string alternative.
  for (int f = 0; f <= static_cast<int>(FlowPattern::Wave); ++f)
    scenario.actions.emplace_back(std::in_place_type<ChooseFlow>,
                                  ChooseFlow{static_cast<FlowPattern>(f)});
  // All 101 bar positions. Each must survive the trip through decimal text, e.g. 37 written as
  // 0.0037 and read back as 37, not 36 through rounding.
  for (int position = 0; position <= 100; ++position)
    scenario.actions.emplace_back(std::in_place_type<SetDiffusionPosition>,
                                  SetDiffusionPosition{position});
  // Temperatures whose text must read back to the same double. A third has no short decimal form.
  // 5e-324 is the smallest positive double. 0.30000000000000004 names a different double from 0.3,
  // so dropping digits would change it.
  for (const double t : {0.0, 1.0, 1.0 / 3.0, 5e-324, 0.30000000000000004})
    scenario.actions.emplace_back(std::in_place_type<SetBlobTemperature>, SetBlobTemperature{t});
  // Adds the scheme and the blob sizes that kEveryAction lacks, so every choice of these appears
  // at least once.
  scenario.actions.emplace_back(std::in_place_type<ChooseScheme>, ChooseScheme{SchemeSimpleUpwind});
  scenario.actions.emplace_back(std::in_place_type<ChooseBlobSize>, ChooseBlobSize{1});
  scenario.actions.emplace_back(std::in_place_type<ChooseBlobSize>, ChooseBlobSize{2});
  const auto result = ParseScenarioArgs(ScenarioArgs(scenario));
  // The streamed message is evaluated only when the assertion fails. std::get<UsageError>
  // therefore runs only when result holds one.
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(result)) << std::get<UsageError>(result).message;
  EXPECT_EQ(std::get<ParsedArgs>(result).scenario, scenario);
  // Nothing that ScenarioArgs writes may be left over as an argument that is not ours.
  EXPECT_TRUE(std::get<ParsedArgs>(result).other.empty());
}

// A word of the run record's command, as a POSIX shell reads it back: as it is, in single
// quotes, or in $'...' with escapes where a control byte would break the line.
TEST(ShellWord, QuotesWhatAShellWouldSplitAndKeepsTheCommandOneLine) {
  // Words of safe characters stay bare. Others go in single quotes, where a quote is written '\''
  // (close, escaped quote, reopen). Any control byte switches the word to $'...'. There, quote and
  // backslash take a backslash, CR, LF and tab are named, and other control bytes become \xHH in
  // upper case. UTF-8 letters stay as their bytes.
  const struct {
    std::string arg;
    std::string word;
  } cases[] = {
      {"swirl", "swirl"},
      {"--deposit", "--deposit"},
      {"a,b=c:d+e@f%g/h_i.j-0", "a,b=c:d+e@f%g/h_i.j-0"},
      {"", "''"},
      {"my field.csv", "'my field.csv'"},
      {"it's", "'it'\\''s'"},
      {"back\\slash", "'back\\slash'"},
      {"$HOME", "'$HOME'"},
      {"\xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9'"},
      {"new\nline", "$'new\\nline'"},
      {"\n", "$'\\n'"},
      {"t\tab", "$'t\\tab'"},
      {"cr\r", "$'cr\\r'"},
      {"esc\x1B[2J", "$'esc\\x1B[2J'"},
      {std::string("\x1B") + "2", "$'\\x1B2'"},
      {"del\x7F", "$'del\\x7F'"},
      {"\x01\x1F", "$'\\x01\\x1F'"},
      {"it's\nback\\slash", "$'it\\'s\\nback\\\\slash'"},
      {"\xC3\xA9\n$HOME \"q\"", "$'\xC3\xA9\\n$HOME \"q\"'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arg));
    EXPECT_EQ(ShellWord(c.arg), c.word);
    // Whatever the argument holds, the word has no CR or LF, so the recorded command stays one
    // line.
    EXPECT_EQ(ShellWord(c.arg).find_first_of("\r\n"), std::string::npos);
  }
}

// What DollarQuoted writes, ReadDollarQuoted reads back, every byte but NUL included.
TEST(ReadDollarQuoted, ReadsBackWhatDollarQuotedWrites) {
  // Starts at 1, so the string holds each nonzero byte once, in order. That includes the quote,
  // the backslash and every control byte.
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  // Texts that themselves look like quoting or escapes, such as "\\x41" and "$'odd'". A reader
  // that unescaped them twice would not give them back.
  for (const std::string& text :
       {std::string(), std::string("plain"), std::string("new\nline.csv"), std::string("'\\''"),
        std::string(" both ends\t"), std::string("$'odd'"), std::string("\\x41"), everyByte}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::string fault;
    // fault receives the reason only when reading fails. A nullopt result is reported with it.
    const std::optional<std::string> read = ReadDollarQuoted(DollarQuoted(text), fault);
    ASSERT_TRUE(read) << fault;
    EXPECT_EQ(*read, text);
    // The quoted form stays one line for each text, including the 255-byte one with CR and LF.
    EXPECT_EQ(DollarQuoted(text).find_first_of("\r\n"), std::string::npos);
  }
  std::string fault;
  // Lower-case hex digits are read too, though DollarQuoted writes upper case.
  EXPECT_EQ(ReadDollarQuoted("$'\\x1b\\x7f\\xC3\\xa9'", fault), "\x1B\x7F\xC3\xA9")
      << "hex digits of either case";
}

// The line of a session file for an action: the value as it is, unless blanks at an end, a
// control byte or a leading $' would not read back.
TEST(SessionLine, WritesAValueAsItIsOrInDollarQuotes) {
  // A value goes after a space as it is, with quotes, backslashes, '=' and inner blanks kept. One
  // starting with "--" is joined with '=' so it is not read as an option. Blanks at either end, a
  // control byte or a leading $' switch it to $'...'. "a$'x'" stays bare because its $' is not at
  // the start.
  const struct {
    ScenarioAction action;
    std::string line;
  } cases[] = {
      {ChooseFlow{FlowPattern::Swirl}, "--flow swirl"},
      {LoadField{"a b.csv"}, "--field a b.csv"},
      {LoadField{"a=b.csv"}, "--field a=b.csv"},
      {LoadField{"--odd.csv"}, "--field=--odd.csv"},
      {LoadField{"it's\\here.csv"}, "--field it's\\here.csv"},
      {LoadField{"new\nline.csv"}, "--field $'new\\nline.csv'"},
      {LoadField{"--a\nb"}, "--field $'--a\\nb'"},
      {LoadField{" lead.csv"}, "--field $' lead.csv'"},
      {LoadField{"trail.csv "}, "--field $'trail.csv '"},
      {LoadField{"tab.csv\t"}, "--field $'tab.csv\\t'"},
      {LoadField{"$'x'"}, "--field $'$\\'x\\''"},
      {LoadField{"a$'x'"}, "--field a$'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The whole line is compared, so the choice between a space and '=' after the option is
    // checked as well.
    EXPECT_EQ(SessionLine(c.action), c.line);
  }
}

// The scenario of a good line, for the tests of what is computed from it.
Scenario ScenarioOf(const Args& args) {
  // On a refused line the failure is recorded and an empty scenario is returned. The caller's
  // check still runs, on no actions, instead of std::get throwing.
  const auto result = ParseScenarioArgs(args);
  if (const auto* e = std::get_if<UsageError>(&result)) {
    ADD_FAILURE() << e->message;
    return {};
  }
  return std::get<ParsedArgs>(result).scenario;
}

// LastStep is 0 when the scenario has no --at. Otherwise it is the last --at's step. Since steps
// must come in order, that is also the largest, and equal steps are allowed.
TEST(LastStep, IsTheStepOfTheLastAt) {
  const struct {
    Args args;
    int last;
  } cases[] = {
      {{}, 0},
      {{"--flow", "wave", "--deposit", "1,1"}, 0},
      {{"--at", "0", "--flow", "wave"}, 0},
      {{"--at", "5"}, 5},
      {{"--flow", "wave", "--at", "5", "--at", "9", "--deposit", "1,1"}, 9},
      {{"--at", "3", "--at", "3", "--pause"}, 3},
      {{"--at", "1", "--at", "2147483647"}, 2147483647},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Each line goes through ScenarioOf, so a line the parser refuses shows up as a failure of its
    // own, not only as a wrong step.
    EXPECT_EQ(LastStep(ScenarioOf(c.args)), c.last);
  }
}

// SlotsUsed is one more than the highest slot any slice took, with each slice taking the lowest
// free slot. After 0, 1 and 2 and a close of 1, the next slice takes 1 and the count stays 3. One
// more slice takes 3, giving 4.
TEST(SlotsUsed, CountsUpToTheHighestSlotTheSlicesTake) {
  const struct {
    Args args;
    int used;
  } cases[] = {
      {{}, 0},
      {{"--flow", "wave"}, 0},
      {{"--slice", "0,0,1,1"}, 1},
      {{"--drawn-slice", "-9,0,1,1"}, 1},
      // A closed slot is taken again: slot 0 three times.
      {{"--slice", "0,0,1,1", "--close-slice", "0", "--slice", "0,0,2,2", "--close-slice", "0",
        "--drawn-slice", "0,0,900,3"},
       1},
      {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--close-slice", "1"}, 2},
      {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--close-slice", "0", "--slice", "0,0,3,3"}, 2},
      // 0, 1, 2, a close of 1: the next takes 1, the one after 3.
      {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--close-slice", "1",
        "--slice", "0,0,4,4"},
       3},
      {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--close-slice", "1",
        "--slice", "0,0,4,4", "--slice", "0,0,5,5"},
       4},
      // Four, each closed in turn and taken again: never more than four slots.
      {{"--slice", "0,0,1,1", "--slice", "0,0,2,2", "--slice", "0,0,3,3", "--slice", "0,0,4,4",
        "--close-slice", "2", "--drawn-slice", "-1,0,5,5", "--close-slice", "0", "--slice",
        "0,0,6,6"},
       4},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Closing a slot never lowers the count. With slots 0 and 1 taken and 1 closed, the result is
    // still 2.
    EXPECT_EQ(SlotsUsed(ScenarioOf(c.args)), c.used);
  }
}

// --chart-windows: where the window opens its charts, read apart from the scenario's actions.
TEST(ParseScenarioArgs, ChartWindowsSaysWhereTheChartsOpenOnceAndInTheWindowOnly) {
  // --chart-windows sets parsed.chartWindows and adds no action, so the action counts here count
  // only the other options. It stays Default when not given.
  const struct {
    Args args;
    ChartWindows place;
    std::size_t actions;  // it is none of them
  } good[] = {
      {{}, ChartWindows::Default, 0},
      {{"--slice", "0,75,150,75", "--chart-windows", "beside"}, ChartWindows::Beside, 1},
      {{"--chart-windows=default", "--paused"}, ChartWindows::Default, 1},
  };
  for (const auto& line : good) {
    const auto result = ParseScenarioArgs(line.args);
    ASSERT_TRUE(std::holds_alternative<ParsedArgs>(result)) << std::get<UsageError>(result).message;
    const ParsedArgs& parsed = std::get<ParsedArgs>(result);
    // The argument count is streamed to tell the lines apart, since this loop has no SCOPED_TRACE.
    EXPECT_EQ(parsed.chartWindows, line.place) << line.args.size();
    EXPECT_EQ(parsed.scenario.actions.size(), line.actions) << line.args.size();
  }
  // Refused are an unknown place, a second --chart-windows even with the same value, a missing
  // value, and the option given with --batch. In the last case the value is empty, as for the
  // other window-only options written in the separate form.
  const BadLine bad[] = {
      {{"--chart-windows", "over"},
       "--chart-windows",
       "over",
       "--chart-windows \"over\": unknown place; use one of default, beside; see --help"},
      {{"--chart-windows", "beside", "--chart-windows=beside"},
       "--chart-windows",
       "beside",
       "given twice; give it once"},
      {{"--chart-windows"},
       "--chart-windows",
       "",
       "a value is missing; write --chart-windows default|beside"},
      {{"--batch", "--steps", "5", "--chart-windows", "beside"},
       "--chart-windows",
       "",
       "for the window only; not with --batch"},
  };
  for (const BadLine& line : bad) {
    const auto result = ParseScenarioArgs(line.args);
    // says is streamed so an accepted bad line can be told apart from the others.
    ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << line.says;
    const UsageError& e = std::get<UsageError>(result);
    EXPECT_EQ(e.option, line.option);
    EXPECT_EQ(e.value, line.value);
    // Only the option, the value and a part of the message are checked here, not the one-line rule
    // or the "; see --help" ending.
    EXPECT_NE(e.message.find(line.says), std::string::npos) << e.message;
  }
}

}  // namespace
