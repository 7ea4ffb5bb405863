// kOptions: every option of the program in one table, from which the parser, --help and the
// manual page read.
#include <array>
#include <string_view>

#include "cli/option_scan.h"

namespace parser {

namespace {

// Short names for the enumerators, used by the rows of kOptions below. A WindowOnly row such as
// --paused is refused with --batch, and a BatchOnly row such as --steps is refused without it, as
// CheckMode reports. In the rows, --play, --chart-windows and every batch option are marked as not
// allowed in a session file.
constexpr OptionMode Any = OptionMode::Any;
constexpr OptionMode WindowOnly = OptionMode::WindowOnly;
constexpr OptionMode BatchOnly = OptionMode::BatchOnly;
constexpr OptionGroup ScenarioGroup = OptionGroup::Scenario;
constexpr OptionGroup SessionGroup = OptionGroup::Session;
constexpr OptionGroup BatchGroup = OptionGroup::Batch;

// Every option: name, value form, mode, group, help, whether a session file may hold it; then
// its reader.
constexpr Option kOptions[] = {
    {{"--flow", "NAME", Any, ScenarioGroup,
      "Choose the flow pattern: left-to-right, diag-down, explode, swirl, still, implode or "
      "wave.",
      true},
     ReadFlow},
    {{"--scheme", "upwind|lax-wendroff", Any, ScenarioGroup,
      "Choose the scheme: upwind or lax-wendroff.", true},
     ReadScheme},
    {{"--diffusion", "D", Any, ScenarioGroup, "Set the diffusion: 0 to 0.01 in steps of 0.0001.",
      true},
     ReadDiffusion},
    {{"--blob-size", "small|medium|large", Any, ScenarioGroup,
      "Choose the blob size: small, medium or large.", true},
     ReadBlobSize},
    {{"--blob-temperature", "T", Any, ScenarioGroup, "Set the blob temperature: 0 to 1.", true},
     ReadBlobTemperature},
    {{"--deposit", "X,Y", Any, ScenarioGroup,
      "Deposit a blob at column X, row Y (0 to 150), as a left click does. Repeatable.", true},
     ReadDeposit},
    {{"--slice", "X0,Y0,X1,Y1", Any, ScenarioGroup,
      "Open a slice from (X0, Y0) to (X1, Y1), as a right drag does, in the lowest free slot. "
      "At most 4 at once.",
      true},
     ReadSlice},
    {{"--field", "FILE", Any, ScenarioGroup,
      "Replace every cell of the field with the file's 151 lines of 151 comma-separated "
      "numbers.",
      true},
     ReadField},
    {{"--paused", "", WindowOnly, ScenarioGroup, "Window only: press Pause once.", true},
     ReadPaused},
    {{"--chart-windows", "default|beside", WindowOnly, ScenarioGroup,
      "Window only: where each new chart window opens: beside the main window (the first to "
      "its right, the next below it, column by column within the screen) or at its default "
      "place, over the main window.",
      false},
     ReadChartWindows},
    {{"--at", "N", Any, SessionGroup,
      "The actions after it happen once N steps have been taken (N never smaller than an "
      "earlier --at); those before any --at happen at the start.",
      true},
     ReadAt},
    {{"--close-slice", "K", Any, SessionGroup,
      "Close the chart window of slot K (0 to 3), as its close button does; the slot is free "
      "again.",
      true},
     ReadCloseSlice},
    {{"--pause", "", Any, SessionGroup,
      "What a click on Pause did: the run stops. A batch run ignores it.", true},
     ReadPause},
    {{"--resume", "", Any, SessionGroup,
      "What a click on Start did: the run goes on. A batch run ignores it.", true},
     ReadResume},
    {{"--drawn-slice", "X0,Y0,X1,Y1", Any, SessionGroup,
      "A slice as a drag drew it, whose release may lie off the grid (as a recording writes "
      "it): the samples are clamped to the grid, as the window clamps them.",
      true},
     ReadDrawnSlice},
    {{"--play", "FILE", Any, SessionGroup,
      "Play a session file: its options, one per line, at this place among the others. Its "
      "--field files are found beside it. A batch run without --steps runs to its last --at "
      "(which must be past step 0).",
      false},
     ReadPlay},
    {{"--record", "FILE", WindowOnly, SessionGroup,
      "Window only: record the session to FILE as it goes, in the form --play reads.", false},
     ReadRecord},
    {{"--batch", "", BatchOnly, BatchGroup, "Run without a window; needs --steps or --play.",
      false},
     ReadBatch},
    {{"--steps", "N", BatchOnly, BatchGroup, "Batch only: take N steps (at least 1).", false},
     ReadSteps},
    {{"--every", "K", BatchOnly, BatchGroup,
      "Batch only: write outputs at step 0, every K steps and at step N (by default only at "
      "step N). An animation's frames are these outputs: K = N / 250 gives about 10 s at 25 "
      "frames a second.",
      false},
     ReadEvery},
    {{"--output", "DIR", BatchOnly, BatchGroup,
      "Batch only: the folder for the outputs (default: the current one), made if it is "
      "missing in a folder that exists.",
      false},
     ReadOutput},
    {{"--force", "", Any, BatchGroup,
      "Replace files: a batch run's outputs of the same names, after removing the files of "
      "the earlier run its run.csv lists, or the file of --record.",
      false},
     ReadForce},
    {{"--quiet", "", BatchOnly, BatchGroup, "Batch only: no progress line.", false}, ReadQuiet},
    {{"--animation", "FILE", BatchOnly, BatchGroup,
      "Batch only: write the pictures of the output steps as an animation, one frame each, "
      "through ffmpeg; the format by the extension: .mp4 (H.264), .webm (VP9), .gif or .mkv "
      "(FFV1, lossless). Needs --every K, the steps from one frame to the next. Alone it "
      "writes the animation and run.csv only; with --output the field, picture and slice files "
      "too.",
      false},
     ReadAnimation},
    {{"--fps", "F", BatchOnly, BatchGroup,
      "Batch only: the animation's frames per second, 1 to 120 (default 25).", false},
     ReadFps},
    {{"--scale", "S", BatchOnly, BatchGroup,
      "Batch only: draw each cell as S x S pixels, 1 to 8, in the PNG outputs and the "
      "animation (default 1 for the PNGs, 4 for the animation).",
      false},
     ReadScale},
};

}  // namespace

// Copies each row's OptionInfo and leaves out its reader. The copies keep the table's order, which
// is the order --help lists. The array's length comes from std::size(kOptions), so a new row in
// the table is counted here with no other change.
std::array<OptionInfo, std::size(kOptions)> MakeOptionInfos() {
  // The empty braces value-initialise every element, and the loop below then overwrites each one.
  std::array<OptionInfo, std::size(kOptions)> infos{};
  for (std::size_t k = 0; k < infos.size(); ++k) infos[k] = kOptions[k].info;
  return infos;
}

// A linear search that compares whole names, dashes included: "--flow" finds its row, while "flow"
// or "--fl" find none. If two rows had the same name, the first would win. The pointer points into
// the static table, so it stays valid for the rest of the program.
const Option* OptionNamed(std::string_view name) {
  for (const Option& o : kOptions)
    if (o.info.name == name) return &o;
  return nullptr;
}

}  // namespace parser

// Kept outside namespace parser so that its callers, such as the --help code, see only the
// OptionInfo rows and never the readers.
std::span<const OptionInfo> ProgramOptions() {
  // A function-local static, built once on the first call. The language makes that first build
  // thread-safe, and every later call returns a span over the same array.
  static const std::array<OptionInfo, std::size(parser::kOptions)> infos =
      parser::MakeOptionInfos();
  return infos;
}
