// A batch run's files against the run itself: at every output step the field's text, its picture
// and each slice's table are those of the state the model had at that step.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/field_picture.h"
#include "scenario/field_csv.h"
#include "slices/slice_text.h"

namespace {

std::string Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(unreadable)";
}

TEST(RunBatch, EveryOutputIsTheStateOfItsStep) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<std::string> args = {
      "--batch",   "--steps",     "30",        "--every",
      "10",        "--quiet",     "--output",  dir.path().toStdString(),
      "--flow",    "swirl",       "--scheme",  "lax-wendroff",
      "--deposit", "40,75",       "--deposit", "150,75",
      "--slice",   "0,75,150,75", "--slice",   "75,0,75,150"};
  const auto parsed = ParseScenarioArgs(args);
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(parsed));
  const ParsedArgs& batch = std::get<ParsedArgs>(parsed);
  ASSERT_EQ(RunBatch(batch, ScenarioFields{}, "test"), BatchDone);

  ScenarioRun run;
  PlayScenario(batch.scenario, ScenarioFields{}, run);
  const QDir out(dir.path());
  for (int step = 0; step <= 30; ++step) {
    if (step % 10 == 0) {
      const QString n = QString::number(step).rightJustified(2, QLatin1Char('0'));
      EXPECT_EQ(Contents(out.filePath(QStringLiteral("field-%1.csv").arg(n))),
                FieldCsvText(*run.state))
          << "step " << step;
      const QImage picture(out.filePath(QStringLiteral("field-%1.png").arg(n)));
      EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == FieldPictureOf(run))
          << "step " << step;
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Contents(out.filePath(QStringLiteral("slice-%1-%2.csv").arg(k).arg(n))),
                  SliceTableText(SampleSlice(run.slices[k], *run.state), ','))
            << "slice " << k << ", step " << step;
    }
    if (step < 30) StepRun(run);
  }
}

}  // namespace
