// The scenario options as the main window plays them through its handlers: what the window shows
// right after the play, and that the same scenario played by the window, through its handlers
// and ticks, and by the batch runner on the model alone, gives the same field to the last bit,
// the same slices and the same picture.
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "batch/field_picture.h"
#include "cli/scenario_args.h"
#include "scenario/field_csv.h"
#include "scenario/scenario_player.h"
#include "slices/slice_text.h"
#include "tests/sim_fixture.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"
#include "ui/text_format.h"

namespace {

class ScenarioWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
  }

  // A field file in the test's own folder: the start-up state's grid filled by FillRandom(seed).
  std::string FieldFile(const char* name, unsigned seed) {
    auto state = MakeStartedState();
    FillRandom(*state, seed);
    const std::string path = dir_.filePath(QString::fromUtf8(name)).toStdString();
    std::ofstream(path, std::ios::binary) << FieldCsvText(*state);
    return path;
  }

  // The command line's scenario options read as the program reads them, field files included.
  static void Read(const std::vector<std::string>& args, Scenario& scenario,
                   ScenarioFields& fields) {
    const auto parsed = ParseScenarioArgs(args);
    ASSERT_TRUE(std::holds_alternative<ParsedArgs>(parsed));
    scenario = std::get<ParsedArgs>(parsed).scenario;
    ASSERT_FALSE(LoadScenarioFields(scenario, fields).has_value());
  }

  // A main window started afresh, as the program starts one.
  void FreshWindow() {
    form.reset();
    TApplication::Instance()->DestroyAdopted();
    form = CreateForm1();
  }

  // The options played on a fresh main window.
  void Play(const std::vector<std::string>& args) {
    Scenario scenario;
    ScenarioFields fields;
    ASSERT_NO_FATAL_FAILURE(Read(args, scenario, fields));
    FreshWindow();
    form->PlayScenario(scenario, fields);
  }

  QColor Swatch() const { return form->BlobEg->palette().color(QPalette::Window); }

  QTemporaryDir dir_;
};

// Temp over the used cells, bit for bit.
bool SameTemp(const FieldState& a, const FieldState& b) {
  for (int i = 0; i <= a.NY; ++i)
    if (std::memcmp(a.Temp[i].data(), b.Temp[i].data(), sizeof(double) * (a.NX + 1)) != 0)
      return false;
  return true;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The flow a scenario leaves the window on: its last flow, or the one the window starts with.
FlowPattern LastFlow(const Scenario& scenario) {
  FlowPattern flow = FlowPattern::LeftToRight;
  for (const ScenarioAction& action : scenario.actions)
    if (const auto* chosen = std::get_if<ChooseFlow>(&action)) flow = chosen->flow;
  return flow;
}

// What the window shows right after the play, before any tick, against the batch run of the same
// scenario: the field picture, the swatch, the diffusion and flow labels, and the scheme and
// blob-size choices.
void ExpectShownAsTheRun(const TForm1& form, const Scenario& scenario, const ScenarioRun& run) {
  const FieldState& batch = *run.state;
  // The play ends with a repaint, so every slice's line is on the picture at once.
  EXPECT_TRUE(form.FieldBitmap == FieldPictureOf(run)) << "the picture differs";
  EXPECT_EQ(form.TempPntBox->Picture(), &form.FieldBitmap);

  EXPECT_EQ(form.BlobEg->palette().color(QPalette::Window),
            QColor(static_cast<int>(255 * batch.BlobTemp), 0, 0));
  EXPECT_EQ(form.BlobEg->size(), QSize(2 * batch.BlobSz, 2 * batch.BlobSz));

  EXPECT_EQ(form.DiffLabel->text().toStdString(), RealToText(batch.Diff).toStdString());
  EXPECT_EQ(form.FlowLabel->text().toStdString(),
            MakeStartedState()->ApplyFlowPattern(LastFlow(scenario)));

  EXPECT_EQ(form.NSchemeGroup->ItemIndex(), run.scheme);
  ASSERT_NE(form.NSchemeGroup->Item(run.scheme), nullptr);
  EXPECT_TRUE(form.NSchemeGroup->Item(run.scheme)->isChecked());

  const int sizeItem = static_cast<int>(
      std::find(std::begin(BlobSizeOfItem), std::end(BlobSizeOfItem), batch.BlobSz) -
      std::begin(BlobSizeOfItem));
  EXPECT_EQ(form.RadioGroupBlobSz->ItemIndex(), sizeItem);
  ASSERT_NE(form.RadioGroupBlobSz->Item(sizeItem), nullptr);
  EXPECT_TRUE(form.RadioGroupBlobSz->Item(sizeItem)->isChecked());
}

// --paused presses the Pause button as a click does: the run stops and the button offers Start.
// A second press starts it again; an action after the press does not.
TEST_F(ScenarioWindowTest, PausedPressesThePauseButton) {
  const struct {
    std::vector<std::string> args;
    bool running;
  } cases[] = {
      {{"--paused"}, false},
      // The slice's release starts the run again before the press.
      {{"--deposit", "75,75", "--slice", "0,75,150,75", "--paused"}, false},
      {{"--paused", "--flow", "swirl", "--blob-size", "small", "--deposit", "40,40"}, false},
      {{"--paused", "--paused"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_NO_FATAL_FAILURE(Play(c.args));
    EXPECT_EQ(form->Timer1->isActive(), c.running);
    EXPECT_EQ(form->BtnStartStop->text().toStdString(), c.running ? "Pause" : "Start");
    const double time = S().Time;
    Pump(30);
    if (c.running)
      EXPECT_GT(S().Time, time);
    else
      EXPECT_EQ(S().Time, time);
  }
}

// A field file is on the view as soon as it is loaded: the picture of that field under the flow
// of the moment, though nothing after it repaints, --paused included.
TEST_F(ScenarioWindowTest, AFieldFileIsShownAtOnce) {
  const unsigned seed = 11;
  const std::string file = FieldFile("start.csv", seed);
  const struct {
    std::vector<std::string> args;
    FlowPattern flow;
  } cases[] = {
      {{"--field", file}, FlowPattern::LeftToRight},
      {{"--field", file, "--paused"}, FlowPattern::LeftToRight},
      {{"--flow", "swirl", "--field", file, "--paused"}, FlowPattern::Swirl},
      {{"--field", file, "--scheme", "lax-wendroff", "--diffusion", "0.002", "--blob-size", "large",
        "--blob-temperature", "0.5"},
       FlowPattern::LeftToRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_NO_FATAL_FAILURE(Play(c.args));
    // Composed on the model alone: the start-up state holding the file's field, under the flow.
    ScenarioRun held;
    ApplyStartupValues(*held.state);
    FillRandom(*held.state, seed);
    held.state->ApplyFlowPattern(c.flow);
    EXPECT_TRUE(form->FieldBitmap == FieldPictureOf(held)) << "the picture differs";
    EXPECT_EQ(form->TempPntBox->Picture(), &form->FieldBitmap);
    EXPECT_FALSE(form->TempPntBox->Line().has_value());
  }
}

// --blob-temperature refreshes the swatch as a click on the scale does: its colour is the TColor
// trunc(255 T), a red for any T from 0 to 1, and its size stays the blob size's.
TEST_F(ScenarioWindowTest, BlobTemperatureRefreshesTheSwatch) {
  const struct {
    std::vector<std::string> args;
    int red;
    int side;
  } cases[] = {
      {{"--blob-temperature", "0"}, 0, 10},
      {{"--blob-temperature", "0.25"}, 63, 10},
      {{"--blob-temperature", "0.7"}, 178, 10},
      {{"--blob-temperature", "0.999"}, 254, 10},
      {{"--blob-size", "large", "--blob-temperature", "0.5"}, 127, 40},
      {{"--blob-temperature", "1", "--paused", "--blob-temperature", "0.1"}, 25, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_NO_FATAL_FAILURE(Play(c.args));
    EXPECT_EQ(Swatch(), QColor(c.red, 0, 0));
    EXPECT_EQ(form->BlobEg->size(), QSize(c.side, c.side));
  }

  // The temperature a click on the scale at row y picks (y / height), given on the command line.
  for (const int y : {0, 20, 32, 64}) {
    SCOPED_TRACE(y);
    FreshWindow();
    QTest::mouseClick(form->BlobTempSc, Qt::LeftButton, {}, QPoint(40, y));
    const double picked = S().BlobTemp;
    const QColor clicked = Swatch();
    ASSERT_NO_FATAL_FAILURE(Play(ScenarioActionArgs(SetBlobTemperature{picked})));
    EXPECT_TRUE(SameBits(S().BlobTemp, picked));
    EXPECT_EQ(Swatch(), clicked);
  }
}

TEST_F(ScenarioWindowTest, TheWindowAndTheBatchRunnerAgreeBitForBit) {
  // Field files of distinct values, for the cases that start from one.
  const std::string fieldFile = FieldFile("start.csv", 11);
  const std::string otherField = FieldFile("other.csv", 12);
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    int ticks;
    std::size_t slices;  // the slices it opens
  } cases[] = {
      {"swirl, Lax-Wendroff, a deposit and a slice",
       {"--flow", "swirl", "--scheme", "lax-wendroff", "--deposit", "40,75", "--slice",
        "0,75,150,75"},
       300,
       1},
      {"left to right, upwind, diffusion, a large warm blob, two slices",
       {"--diffusion", "0.0005", "--blob-size", "large", "--blob-temperature", "0.7", "--deposit",
        "30,30", "--slice", "10,10,140,120", "--slice", "75,0,75,150"},
       250,
       2},
      {"a field file under the wave, Lax-Wendroff, a corner deposit",
       {"--field", fieldFile, "--flow", "wave", "--scheme=lax-wendroff", "--deposit", "150,150",
        "--slice", "150,0,0,150"},
       200,
       1},
      {"explode then implode, full diffusion, small blobs at the edges",
       {"--flow", "explode", "--flow", "implode", "--diffusion", "0.01", "--blob-size", "small",
        "--deposit", "0,0", "--deposit", "75,75", "--scheme", "lax-wendroff", "--scheme", "upwind"},
       200,
       0},
      {"diagonal, then still, a cool blob, a field file after it",
       {"--flow", "diag-down", "--blob-temperature", "0.25", "--deposit", "20,100", "--field",
        fieldFile, "--deposit", "100,20", "--flow", "still", "--slice", "0,0,150,150"},
       50,
       1},
      {"two field files, each at its place: a deposit after the first that the second "
       "overwrites, a slice and a swirl between them, a deposit after the second",
       {"--field", fieldFile, "--blob-temperature", "0.4", "--deposit", "75,75", "--slice",
        "0,30,150,30", "--flow", "swirl", "--field", otherField, "--deposit", "30,120", "--paused"},
       150,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    ScenarioFields fields;
    ASSERT_NO_FATAL_FAILURE(Read(c.args, scenario, fields));

    FreshWindow();
    form->PlayScenario(scenario, fields);
    ScenarioRun run;
    PlayScenario(scenario, fields, run);
    ExpectShownAsTheRun(*form, scenario, run);

    form->Timer1->stop();
    for (int k = 0; k < c.ticks; ++k) form->Timer1Timer();
    for (int k = 0; k < c.ticks; ++k) StepRun(run);

    const FieldState& batch = *run.state;
    EXPECT_TRUE(SameTemp(S(), batch));
    EXPECT_TRUE(SameBits(S().Time, batch.Time)) << S().Time << " and " << batch.Time;
    EXPECT_TRUE(SameBits(S().Diff, batch.Diff));
    EXPECT_TRUE(SameBits(S().BlobTemp, batch.BlobTemp));
    EXPECT_EQ(S().BlobSz, batch.BlobSz);
    EXPECT_EQ(form->NSchemeGroup->ItemIndex(), run.scheme);
    ASSERT_EQ(run.slices.size(), c.slices);
    for (int k = 0; k < NSlices; ++k) {
      TSliceForm* window = form->Slices.At(k);
      ASSERT_EQ(window != nullptr, k < static_cast<int>(run.slices.size())) << "slot " << k;
      if (window == nullptr) continue;
      const SliceRecord& w = window->Record();
      const SliceRecord& b = run.slices[k];
      EXPECT_EQ(std::tie(w.X0, w.Y0, w.X1, w.Y1, w.SliceNo),
                std::tie(b.X0, b.Y0, b.X1, b.Y1, b.SliceNo));
      const std::vector<SliceSample> shown = window->ShownSamples();
      const std::vector<SliceSample> sampled = SampleSlice(b, batch);
      ASSERT_EQ(shown.size(), sampled.size()) << "slot " << k;
      for (std::size_t n = 0; n < shown.size(); ++n) {
        EXPECT_EQ(shown[n].cell, sampled[n].cell) << "slot " << k << ", sample " << n;
        EXPECT_TRUE(SameBits(shown[n].temperature, sampled[n].temperature))
            << "slot " << k << ", sample " << n;
      }
    }
    EXPECT_TRUE(form->FieldBitmap == FieldPictureOf(run)) << "the picture differs";
  }
}

// Each --field, in the order given, replaces every cell of the field with its own file's values,
// whatever came before it: a deposit, a slice, steps. The window and the batch runner share the
// cursor that hands each action its file, so they are checked against the files' own values
// rather than against each other.
TEST_F(ScenarioWindowTest, EachFieldFileInTurnReplacesTheFieldWithItsOwnValues) {
  const std::string first = FieldFile("first.csv", 21);
  const std::string second = FieldFile("second.csv", 22);
  std::map<std::string, std::vector<double>> own;
  for (const std::string& file : {first, second})
    ASSERT_FALSE(ReadFieldCsvFile(file, 151, 151, own[file]).has_value()) << file;
  ASSERT_FALSE(own[first] == own[second]);

  const struct Case {
    const char* about;
    std::vector<std::string> args;
    int steps;         // taken before the field is looked at
    std::string last;  // the file whose values it must hold
  } cases[] = {
      {"a deposit between the two",
       {"--field", first, "--deposit", "75,75", "--field", second},
       0,
       second},
      {"the same two the other way round",
       {"--field", second, "--deposit", "75,75", "--field", first},
       0,
       first},
      {"steps between the two", {"--field", first, "--at", "3", "--field", second}, 3, second},
      {"the first again after the second, a slice and steps between",
       {"--field", first, "--field", second, "--slice", "0,75,150,75", "--at", "2", "--deposit",
        "40,40", "--field", first},
       2,
       first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    Scenario scenario;
    ScenarioFields fields;
    ASSERT_NO_FATAL_FAILURE(Read(c.args, scenario, fields));

    FreshWindow();
    form->Timer1->stop();
    form->PlayScenario(scenario, fields);
    for (int k = 0; k < c.steps; ++k) form->Timer1Timer();
    ASSERT_EQ(form->StepsTaken, c.steps);
    EXPECT_TRUE(UsedTemp(S()) == own[c.last]) << "the window's field is not " << c.last << "'s";

    ScenarioRun run;
    ScenarioCursor cursor = PlayScenario(scenario, fields, run);
    ModelPlayer player(run);
    for (int step = 1; step <= c.steps; ++step) {
      StepRun(run);
      cursor.PlayDue(step, player);
    }
    EXPECT_TRUE(UsedTemp(*run.state) == own[c.last])
        << "the batch runner's field is not " << c.last << "'s";
  }
}

}  // namespace
