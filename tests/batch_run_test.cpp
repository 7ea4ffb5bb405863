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

// A file that cannot be opened reads as "(unreadable)", so it fails the comparison and shows why
// in the message.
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
  // The same scenario is then replayed in memory with PlayScenario and StepRun, and each output
  // step's files are compared with the replayed state.
  ASSERT_EQ(RunBatch(batch, ScenarioFields{}, "test"), BatchDone);

  ScenarioRun run;
  PlayScenario(batch.scenario, ScenarioFields{}, run);
  const QDir out(dir.path());
  for (int step = 0; step <= 30; ++step) {
    if (step % 10 == 0) {
      // Step numbers are padded to two digits: field-00.csv, field-10.csv, field-20.csv,
      // field-30.csv.
      const QString n = QString::number(step).rightJustified(2, QLatin1Char('0'));
      EXPECT_EQ(Contents(out.filePath(QStringLiteral("field-%1.csv").arg(n))),
                FieldCsvText(*run.state))
          << "step " << step;
      const QImage picture(out.filePath(QStringLiteral("field-%1.png").arg(n)));
      // The PNG is converted to RGB32 before it is compared with FieldPictureOf.
      EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == FieldPictureOf(run))
          << "step " << step;
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Contents(out.filePath(QStringLiteral("slice-%1-%2.csv").arg(k).arg(n))),
                  SliceTableText(SampleSlice(run.slices[k], *run.state), ','))
            << "slice " << k << ", step " << step;
    }
    // Stepping stops at step 30, the last output, so the replay takes exactly as many steps as the
    // batch did.
    if (step < 30) StepRun(run);
  }
}

// The record's time column holds each output's simulated time exactly, in the shortest text
// that reads back as the same double: the model's time after that many steps, bit for bit.
TEST(RunBatch, TheRecordHoldsEachOutputsExactTime) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<std::string> args = {
      "--batch",  "--steps",     "23",          "--every",
      "4",        "--quiet",     "--output",    dir.path().toStdString(),
      "--flow",   "swirl",       "--diffusion", "0.0037",
      "--scheme", "lax-wendroff"};
  const auto parsed = ParseScenarioArgs(args);
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(parsed));
  const ParsedArgs& batch = std::get<ParsedArgs>(parsed);
  ASSERT_EQ(RunBatch(batch, ScenarioFields{}, "test"), BatchDone);

  std::vector<std::string> expected;
  ScenarioRun run;
  PlayScenario(batch.scenario, ScenarioFields{}, run);
  for (int step = 0; step <= 23; ++step) {
    // With 23 steps and --every 4, outputs come at steps 0, 4, 8, 12, 16 and 20, and at step 23,
    // the last, though it is no multiple of 4.
    if (step % 4 == 0 || step == 23)
      expected.push_back(std::to_string(step) + "," + ExactRealText(run.state->Time));
    if (step < 23) StepRun(run);
  }
  std::vector<std::string> recorded;
  const QList<QByteArray> lines =
      QByteArray::fromStdString(Contents(QDir(dir.path()).filePath(QStringLiteral("run.csv"))))
          .split('\n');
  // The first two lines of run.csv are not compared; blank lines, such as the one after the final
  // '\n', are skipped.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QList<QByteArray> cells = lines[i].split(',');
    ASSERT_GE(cells.size(), 2) << lines[i].toStdString();
    // Only step and time are kept and compared as text, so a time written with any rounding would
    // differ from ExactRealText's.
    recorded.push_back((cells[0] + ',' + cells[1]).toStdString());
  }
  EXPECT_EQ(recorded, expected);
}

}  // namespace
