// A session driven through the real window's controls with QTest events, recorded as it goes,
// then replayed: with no display by a batch run, whose files at every step the window left must
// be what the window held and showed there, bit for bit, and in a second window, which a
// recorded Pause stops at the step the first one ended on, in the same state.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "batch/batch_run.h"
#include "cli/program_line.h"
#include "cli/qt_options.h"
#include "cli/repeat_command.h"
#include "scenario/field_csv.h"
#include "scenario/scenario_player.h"
#include "scenario/session_recorder.h"
#include "slices/slice_text.h"
#include "tests/file_size_limit.h"
#include "tests/sim_fixture.h"
#include "tests/ui_test_support.h"
#include "ui/Unit3.h"

namespace {

// What the window held and showed when it left a step.
struct Seen {
  std::vector<double> temp;
  double time = 0.0;
  QImage picture;
  std::map<int, std::string> slices;  // slot: the chart's samples as a slice file writes them
};

class SessionRoundTripTest : public ::testing::Test {
 protected:
  void TearDown() override {
    second.reset();
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }

  QWindow* View() { return form->windowHandle(); }
  QPoint At(int x, int y) { return form->TempPntBox->mapTo(form.get(), QPoint(x, y)); }

  // The window's ticks, as its timer gives them: only while it runs.
  static void Tick(TForm1& window, int ticks) {
    for (int k = 0; k < ticks && window.Timer1->isActive(); ++k) window.Timer1Timer();
  }

  // What `window` holds and shows now, before its next step: the picture as its next paint
  // draws it, which puts on it a slice released since the last one.
  static Seen Look(TForm1& window) {
    window.FormPaint();
    Seen seen{UsedTemp(*window.State), window.State->Time, window.FieldBitmap, {}};
    for (int k = 0; k < NSlices; ++k)
      if (TSliceForm* w = window.Slices.At(k))
        seen.slices[k] = SliceTableText(w->ShownSamples(), ',');
    return seen;
  }

  void Note() { seen[form->StepsTaken] = Look(*form); }
  void TickAndNote(int ticks) {
    Note();
    Tick(*form, ticks);
  }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm1> second;
  std::map<int, Seen> seen;  // by the steps taken
};

std::string Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Lax-Wendroff's fastest-growing wave under the diagonal flow, far up the double range: with no
// cross-derivative term it grows by about 3 % a step until a step would overflow.
void WriteGrowingWave(const std::string& path) {
  auto state = MakeStartedState();
  for (int i = 0; i <= state->NY; ++i)
    for (int j = 0; j <= state->NX; ++j) state->Temp[i][j] = 1e300 * std::cos(1.0852 * (i + j));
  std::ofstream(path) << FieldCsvText(*state);
}

TEST_F(SessionRoundTripTest, AWindowSessionReplaysBitForBitWithNoDisplayAndInTheWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string session = dir.filePath("lecture.session").toStdString();
  WriteGrowingWave(dir.filePath("wave.csv").toStdString());

  // The window starts from a field file given on its command line, and records.
  const auto started = ParseScenarioArgs({"--field", dir.filePath("wave.csv").toStdString()});
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(started));
  const Scenario& scenario = std::get<ParsedArgs>(started).scenario;
  ScenarioFields fields;
  ASSERT_FALSE(LoadScenarioFields(scenario, fields).has_value());
  auto recorder = std::make_unique<SessionRecorder>();
  ASSERT_FALSE(recorder->Open(session, false).has_value());
  form = StartForm1(scenario, fields, std::move(recorder));
  form->Timer1->stop();  // ticks come from the test alone; the button still reads Pause
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Timer1->start();

  // A flow, a deposit, some upwind steps, then Lax-Wendroff in the middle of the run, and the
  // diffusion moved by the keys and back.
  form->DiagDown1->trigger();
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(30, 30));
  TickAndNote(5);
  QTest::mouseClick(form->NSchemeGroup->Item(SchemeLaxWendroff), Qt::LeftButton);
  for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left})
    QTest::keyClick(form->ScrollBarDiff, key);
  ASSERT_EQ(form->ScrollBarDiff->value(), 0);

  // Lax-Wendroff grows the wave until a step would overflow: the window pauses itself.
  Messages().messages.clear();
  for (int k = 0; k < 5000 && form->Timer1->isActive(); ++k) {
    if (k % 200 == 0) Note();
    form->Timer1Timer();
  }
  ASSERT_FALSE(form->Timer1->isActive()) << "no overflow after " << form->StepsTaken << " steps";
  ASSERT_EQ(Messages().messages.size(), 1u);
  const int overflowAt = form->StepsTaken;
  // The user switches back to upwind and presses Start, then chooses another flow.
  QTest::mouseClick(form->NSchemeGroup->Item(SchemeSimpleUpwind), Qt::LeftButton);
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  TickAndNote(4);
  form->Swirl1->trigger();
  TickAndNote(10);

  // A blob size and a scale click; Pause, and a deposit while paused; a slice, whose release
  // starts the run again while the button reads Start.
  QTest::mouseClick(form->RadioGroupBlobSz->Item(2), Qt::LeftButton);
  QTest::mouseClick(form->BlobTempSc, Qt::LeftButton, {}, QPoint(10, 40));
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  QTest::mouseClick(View(), Qt::LeftButton, {}, At(100, 40));
  QTest::mousePress(View(), Qt::RightButton, {}, At(0, 75));
  QTest::mouseMove(View(), At(75, 75));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(150, 75));
  ASSERT_TRUE(form->Timer1->isActive());
  ASSERT_EQ(form->BtnStartStop->text(), "Start");
  TickAndNote(10);

  // A second slice, with a deposit during its drag.
  QTest::mousePress(View(), Qt::RightButton, {}, At(75, 0));
  QTest::mousePress(View(), Qt::LeftButton, {}, At(110, 110));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, At(110, 110));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(75, 150));
  TickAndNote(7);

  // The first slice's window closed, and its slot taken again by a third slice.
  form->Slices.At(0)->close();
  ASSERT_EQ(form->Slices.At(0), nullptr);
  QTest::mousePress(View(), Qt::RightButton, {}, At(10, 140));
  QTest::mouseRelease(View(), Qt::RightButton, {}, At(140, 10));
  ASSERT_NE(form->Slices.At(0), nullptr);
  TickAndNote(5);

  // A slice released off the grid with the left button held, which deposits as it goes down.
  QTest::mousePress(View(), Qt::RightButton, {}, At(140, 140));
  QTest::mousePress(View(), Qt::LeftButton, {}, At(140, 140));
  QTest::mouseMove(View(), At(300, -20));
  QTest::mouseRelease(View(), Qt::RightButton, Qt::NoModifier, At(400, -30));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(400, -30));
  ASSERT_NE(form->Slices.At(2), nullptr);
  ASSERT_EQ(form->Slices.At(2)->Record().X1, 400);
  ASSERT_EQ(form->Slices.At(2)->Record().Y1, -30);
  TickAndNote(5);

  // Pause and Start, a few steps, and Pause at the end.
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  TickAndNote(3);
  QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
  ASSERT_FALSE(form->Timer1->isActive());
  const int end = form->StepsTaken;
  Note();
  form->EndRecording();
  ASSERT_GE(seen.size(), 8u);

  // With no display: the batch run's files at each step noted are what the window had there.
  const QString out = dir.filePath("out");
  const auto replay = ParseScenarioArgs(
      {"--batch", "--play", session, "--every", "1", "--quiet", "--output", out.toStdString()});
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(replay))
      << std::get<UsageError>(replay).message << "\n"
      << Contents(QString::fromStdString(session));
  const ParsedArgs& batch = std::get<ParsedArgs>(replay);
  EXPECT_EQ(batch.batch.steps, end) << "the session ends at the steps the window took";
  ScenarioFields batchFields;
  ASSERT_FALSE(LoadScenarioFields(batch.scenario, batchFields).has_value());
  ASSERT_EQ(RunBatch(batch, batchFields, RepeatCommand(batch)), BatchDone)
      << "the overflow at step " << overflowAt + 1 << " recurred";
  const QStringList record =
      QString::fromStdString(Contents(QDir(out).filePath("run.csv"))).split('\n');
  const int width = static_cast<int>(QString::number(end).size());
  for (const auto& [step, window] : seen) {
    SCOPED_TRACE("step " + std::to_string(step));
    const QString n = QString::number(step).rightJustified(width, QLatin1Char('0'));
    std::vector<double> values;
    ASSERT_FALSE(
        ParseFieldCsv(Contents(QDir(out).filePath("field-" + n + ".csv")), 151, 151, values)
            .has_value());
    EXPECT_TRUE(SameBits(values, window.temp)) << "the field differs";
    const QStringList line = record.value(step + 2).split(',');
    EXPECT_EQ(line.value(1).toStdString(), ExactRealText(window.time)) << "the time differs";
    const QImage picture(QDir(out).filePath("field-" + n + ".png"));
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == window.picture)
        << "the picture differs";
    for (int k = 0; k < NSlices; ++k) {
      const QString file = QStringLiteral("slice-%1-%2.csv").arg(k).arg(n);
      const auto open = window.slices.find(k);
      if (open == window.slices.end()) {
        EXPECT_FALSE(QFile::exists(QDir(out).filePath(file))) << "slot " << k << " is closed";
      } else {
        EXPECT_EQ(Contents(QDir(out).filePath(file)), open->second) << "slot " << k;
      }
    }
  }

  // In a second window: the session plays at the window's pace, with no overflow this time,
  // and the recorded Pause at the end stops it where the first window ended.
  const auto played = ParseScenarioArgs({"--play", session});
  ASSERT_TRUE(std::holds_alternative<ParsedArgs>(played));
  ScenarioFields playedFields;
  ASSERT_FALSE(LoadScenarioFields(std::get<ParsedArgs>(played).scenario, playedFields));
  form.reset();
  TApplication::Instance()->DestroyAdopted();
  second = StartForm1(std::get<ParsedArgs>(played).scenario, playedFields);
  second->Timer1->stop();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
  second->Timer1->start();
  Tick(*second, end + 100);
  ASSERT_FALSE(second->Timer1->isActive());
  EXPECT_EQ(second->StepsTaken, end);
  const Seen last = Look(*second);
  EXPECT_TRUE(SameBits(last.temp, seen[end].temp));
  EXPECT_EQ(std::memcmp(&last.time, &seen[end].time, sizeof(double)), 0);
  EXPECT_TRUE(last.picture == seen[end].picture);
  EXPECT_EQ(last.slices, seen[end].slices);
  EXPECT_EQ(second->BtnStartStop->text(), "Start");
}

// The lines of a recording, without their ends.
QStringList RecordedLines(const QString& path) {
  QStringList lines = QString::fromStdString(Contents(path)).split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// A window with nothing played, recording into `path`; its ticks come from the test alone.
std::unique_ptr<TForm1> RecordingWindow(const QString& path) {
  auto recorder = std::make_unique<SessionRecorder>();
  if (const auto failed = recorder->Open(path.toStdString(), false)) {
    ADD_FAILURE() << *failed;
    return nullptr;
  }
  auto window = StartForm1(Scenario{}, ScenarioFields{}, std::move(recorder));
  window->Timer1->stop();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->Timer1->start();
  return window;
}

// A click on Pause or Start is recorded as what it did to the run, whatever the button read:
// a slice's release starts the run while the button may still read Start, and a slice's drag
// stops it while the button still reads Pause.
TEST_F(SessionRoundTripTest, APauseOrStartIsRecordedAsWhatTheClickDid) {
  const struct Case {
    const char* about;
    std::function<void()> before;  // brings the window to the click
    const char* caption;           // what the button reads at the click
    bool going;                    // the run after the click
    const char* recorded;
  } cases[] = {
      {"going, the button reads Pause", [] {}, "Pause", false, "--pause"},
      {"paused, the button reads Start",
       [this] { QTest::mouseClick(form->BtnStartStop, Qt::LeftButton); }, "Start", true,
       "--resume"},
      {"going again after a slice's release while paused, the button still reads Start",
       [this] {
         QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
         QTest::mousePress(View(), Qt::RightButton, {}, At(0, 75));
         QTest::mouseRelease(View(), Qt::RightButton, {}, At(150, 75));
       },
       "Start", false, "--pause"},
      {"stopped in a slice's drag, the button still reads Pause",
       [this] { QTest::mousePress(View(), Qt::RightButton, {}, At(0, 75)); }, "Pause", true,
       "--resume"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    const QString path = dir.filePath(QStringLiteral("click-%1.session").arg(n++));
    form = RecordingWindow(path);
    ASSERT_NE(form, nullptr);
    Tick(*form, 3);
    c.before();
    ASSERT_EQ(form->BtnStartStop->text().toStdString(), c.caption);
    ASSERT_NE(form->Timer1->isActive(), c.going);
    QTest::mouseClick(form->BtnStartStop, Qt::LeftButton);
    ASSERT_EQ(form->Timer1->isActive(), c.going);
    form->EndRecording();
    const QStringList lines = RecordedLines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.value(lines.size() - 2).toStdString(), c.recorded)
        << lines.join('\n').toStdString();
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }
}

// Closing the main window ends the recording as File > Exit does: with the steps the window took
// as the last --at, to which a replay runs.
TEST_F(SessionRoundTripTest, ClosingTheMainWindowEndsTheRecordingAsExitDoes) {
  const struct Case {
    const char* about;
    std::function<void(TForm1&)> end;
  } cases[] = {
      {"File > Exit", [](TForm1& window) { window.Exit1->trigger(); }},
      {"the main window closed", [](TForm1& window) { window.close(); }},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    const QString path = dir.filePath(QStringLiteral("end-%1.session").arg(n++));
    form = RecordingWindow(path);
    ASSERT_NE(form, nullptr);
    Tick(*form, 4);
    form->Swirl1->trigger();
    Tick(*form, 3);
    form->Timer1->stop();  // no tick between here and the end
    ASSERT_EQ(form->StepsTaken, 7);
    QTimer::singleShot(0, form.get(), [&] { c.end(*form); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    const QStringList lines = RecordedLines(path);
    EXPECT_EQ(lines.isEmpty() ? std::string() : lines.back().toStdString(), "--at 7")
        << Contents(path);
    const auto replay = ParseScenarioArgs({"--batch", "--play", path.toStdString()});
    ASSERT_TRUE(std::holds_alternative<ParsedArgs>(replay)) << std::get<UsageError>(replay).message;
    EXPECT_EQ(std::get<ParsedArgs>(replay).batch.steps, 7);
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }
}

// A last line that the full disk refuses is shown in a box when the user ends the window, but
// told on standard error when a stop signal ends it: nobody may be there to close a box, and
// the program must end.
TEST_F(SessionRoundTripTest, ALastLineRefusedAtAStopSignalIsToldWithoutABox) {
  static QStringList warned;
  warned.clear();
  const QtMessageHandler old = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warned << text; });
  const struct Case {
    TForm1::FailureTold told;
    std::size_t boxes;
    qsizetype warnings;
  } cases[] = {{TForm1::FailureTold::InABox, 1, 0}, {TForm1::FailureTold::OnStandardError, 0, 1}};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxes);
    const QString path = dir.filePath(QStringLiteral("full-%1.session").arg(c.boxes));
    form = RecordingWindow(path);
    ASSERT_NE(form, nullptr);
    Tick(*form, 3);
    Messages().messages.clear();
    warned.clear();
    {
      const FileSizeLimit full(QFileInfo(path).size());
      form->EndRecording(c.told);
    }
    EXPECT_EQ(Messages().messages.size(), c.boxes);
    EXPECT_EQ(warned.filter(QStringLiteral("last line could not be written")).size(), c.warnings)
        << warned.join('\n').toStdString();
    form.reset();
    TApplication::Instance()->DestroyAdopted();
  }
  qInstallMessageHandler(old);
}

}  // namespace
