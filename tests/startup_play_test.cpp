// The program's start-up with a scenario, as the entry runs it: the window shows the state the
// scenario leaves at once, before any tick, even when the scenario leaves the run paused.
#include <QLineSeries>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "batch/field_picture.h"
#include "cli/scenario_args.h"
#include "display/pictures.h"
#include "scenario/scenario_player.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

class StartupPlayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }
  std::unique_ptr<TForm1> form;
};

// Slot 0's chart window is shown and holds the samples of the model run's first slice, bit for
// bit, in its series too.
void ExpectChartShowsFirstSlice(TForm1& form, const ScenarioRun& run) {
  TSliceForm* window = form.Slices.At(0);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  const std::vector<SliceSample> shown = window->ShownSamples();
  const std::vector<SliceSample> sampled = SampleSlice(run.slices.at(0), *run.state);
  ASSERT_EQ(shown.size(), 151u) << "the chart is empty";
  for (std::size_t n = 0; n < shown.size(); ++n) {
    EXPECT_EQ(shown[n].cell, sampled[n].cell) << "sample " << n;
    EXPECT_EQ(std::memcmp(&shown[n].temperature, &sampled[n].temperature, sizeof(double)), 0)
        << "sample " << n;
  }
  EXPECT_EQ(window->Series1->count(), 151) << "the chart's series is not filled";
}

// The lecture demo of the README, paused at once.
const std::vector<std::string> kDemo = {
    "--flow", "swirl",     "--scheme", "lax-wendroff", "--diffusion", "0",       "--blob-size",
    "large",  "--deposit", "30,75",    "--slice",      "0,75,150,75", "--paused"};

TEST_F(StartupPlayTest, APausedScenarioShowsItsSliceLineAndAFilledChartBeforeAnyTick) {
  const auto read = ParseScenarioArgs(kDemo);
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(read));
  const Scenario& scenario = std::get<ParsedArgs>(read).scenario;
  const ScenarioFields fields;
  form = StartForm1(scenario, fields);
  ASSERT_FALSE(form->Timer1->isActive()) << "--paused left the run going";

  // The line along row 75 in slot 0's colour: the picture shows it without a tick.
  const QRgb slot0 = ToQColor(SlotColour(0)).rgb();
  for (int x = 0; x <= 150; ++x)
    ASSERT_EQ(form->FieldBitmap.pixel(x, 75), slot0) << "column " << x << " of the slice line";

  ScenarioRun run;
  PlayScenario(scenario, fields, run);
  EXPECT_TRUE(form->FieldBitmap == FieldPictureOf(run)) << "the picture is not the played state";

  ExpectChartShowsFirstSlice(*form, run);
}

// A session that opens a slice at a later step and pauses right after: the window standing
// paused there shows the slice's line on the field view and its chart filled, with no further
// tick to bring them.
TEST_F(StartupPlayTest, ASliceOpenedAtALaterStepIsShownWhileTheRunStandsPausedThere) {
  const auto read = ParseScenarioArgs(
      {"--flow", "swirl", "--deposit", "30,75", "--at", "5", "--slice", "0,75,150,75", "--pause"});
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(read));
  const Scenario& scenario = std::get<ParsedArgs>(read).scenario;
  const ScenarioFields fields;
  form = StartForm1(scenario, fields);
  form->Timer1->stop();  // ticks come from the test alone
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Timer1->start();
  for (int k = 0; k < 100 && form->Timer1->isActive(); ++k) form->Timer1Timer();
  ASSERT_FALSE(form->Timer1->isActive()) << "the session's --pause left the run going";
  ASSERT_EQ(form->StepsTaken, 5);
  Pump(50);  // put-off repaints and chart updates have their time; no tick comes while paused

  // The model's run to the same step, with its slice.
  ScenarioRun run;
  ScenarioCursor cursor = PlayScenario(scenario, fields, run);
  ModelPlayer player(run);
  for (int step = 1; step <= 5; ++step) {
    StepRun(run);
    cursor.PlayDue(step, player);
  }
  ASSERT_EQ(run.slices.size(), 1u);

  const QRgb slot0 = ToQColor(SlotColour(0)).rgb();
  int off = 0;
  for (int x = 0; x <= 150; ++x) off += form->FieldBitmap.pixel(x, 75) != slot0 ? 1 : 0;
  EXPECT_EQ(off, 0) << "columns of row 75 not in the slice's colour";
  EXPECT_TRUE(form->FieldBitmap == FieldPictureOf(run)) << "the picture is not step 5's";
  EXPECT_EQ(form->TempPntBox->Picture(), &form->FieldBitmap);

  ExpectChartShowsFirstSlice(*form, run);
}

}  // namespace
