// The same scenario played by the window, through its handlers and ticks, and by the batch
// runner on the model alone, must give the same field to the last bit, the same slices and
// the same picture.
#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "batch/field_picture.h"
#include "scenario/field_csv.h"
#include "scenario/scenario_player.h"
#include "slices/slice_text.h"
#include "tests/sim_fixture.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

using ScenarioWindowTest = WindowTest;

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

TEST_F(ScenarioWindowTest, TheWindowAndTheBatchRunnerAgreeBitForBit) {
  // A field file of distinct values, for the case that starts from one.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fieldFile = dir.filePath("start.csv").toStdString();
  {
    auto start = std::make_unique<FieldState>();
    ApplyStartupValues(*start);
    FillRandom(*start, 11);
    std::ofstream(fieldFile, std::ios::binary) << FieldCsvText(*start);
  }
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    int ticks;
  } cases[] = {
      {"swirl, Lax-Wendroff, a deposit and a slice",
       {"--flow", "swirl", "--scheme", "lax-wendroff", "--deposit", "40,75", "--slice",
        "0,75,150,75"},
       300},
      {"left to right, upwind, diffusion, a large warm blob, two slices",
       {"--diffusion", "0.0005", "--blob-size", "large", "--blob-temperature", "0.7", "--deposit",
        "30,30", "--slice", "10,10,140,120", "--slice", "75,0,75,150"},
       250},
      {"a field file under the wave, Lax-Wendroff, a corner deposit",
       {"--field", fieldFile, "--flow", "wave", "--scheme=lax-wendroff", "--deposit", "150,150",
        "--slice", "150,0,0,150"},
       200},
      {"explode then implode, full diffusion, small blobs at the edges",
       {"--flow", "explode", "--flow", "implode", "--diffusion", "0.01", "--blob-size", "small",
        "--deposit", "0,0", "--deposit", "75,75", "--scheme", "lax-wendroff", "--scheme", "upwind"},
       200},
      {"diagonal, then still, a cool blob, a field file after it",
       {"--flow", "diag-down", "--blob-temperature", "0.25", "--deposit", "20,100", "--field",
        fieldFile, "--deposit", "100,20", "--flow", "still", "--slice", "0,0,150,150"},
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseScenarioArgs(c.args);
    ASSERT_TRUE(std::holds_alternative<ParsedArgs>(parsed));
    const Scenario& scenario = std::get<ParsedArgs>(parsed).scenario;
    ScenarioFields fields;
    ASSERT_FALSE(LoadScenarioFields(scenario, fields).has_value());

    form.reset();
    TApplication::Instance()->DestroyAdopted();
    form = CreateForm1();
    form->PlayScenario(scenario, fields);
    form->Timer1->stop();
    for (int k = 0; k < c.ticks; ++k) form->Timer1Timer();

    ScenarioRun run;
    PlayScenario(scenario, fields, run);
    for (int k = 0; k < c.ticks; ++k) StepRun(run);

    const FieldState& batch = *run.state;
    EXPECT_TRUE(SameTemp(S(), batch));
    EXPECT_TRUE(SameBits(S().Time, batch.Time)) << S().Time << " and " << batch.Time;
    EXPECT_TRUE(SameBits(S().Diff, batch.Diff));
    EXPECT_TRUE(SameBits(S().BlobTemp, batch.BlobTemp));
    EXPECT_EQ(S().BlobSz, batch.BlobSz);
    EXPECT_EQ(form->NSchemeGroup->ItemIndex(), run.scheme);
    ASSERT_GE(run.slices.size(), 0u);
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

}  // namespace
