// The program's entry: the command line, then either a batch run with no display, or the
// application object, the main window and the message loop.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/ffmpeg_command.h"
#include "cli/field_places.h"
#include "cli/help_version.h"
#include "cli/program_line.h"
#include "cli/qt_messages.h"
#include "cli/qt_options.h"
#include "cli/repeat_command.h"
#include "scenario/scenario_player.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/start_guard.h"
#include "ui/stop_signals.h"

namespace {

int Refuse(const std::string& line) {
  std::fprintf(stderr, "%s\n", ProgramLine(line).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own warnings, such as the one about an unset XDG_RUNTIME_DIR, read as the program's.
  PrefixQtMessages();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<int> answered = AnswerHelpOrVersion(argc, argv, args)) return *answered;

  // Every option is checked, and every field file read, before anything starts.
  auto read = ParseScenarioArgs(args);
  if (const auto* fault = std::get_if<UsageError>(&read)) return Refuse(fault->message);
  const ParsedArgs& parsed = std::get<ParsedArgs>(read);
  // In the window's line, Qt's own options and their values are passed over; anything else is
  // refused here, before the window needs a display.
  if (auto leftover = LeftoverError(parsed.other, !parsed.batch.batch)) return Refuse(*leftover);
  if (std::string missing = MissingEncoderLine(parsed.batch.animation); !missing.empty())
    return Refuse(missing);
  ScenarioFields fields;
  if (auto fault = LoadScenarioFields(parsed, fields)) return Refuse(*fault);
  if (parsed.batch.batch) return RunBatch(parsed, fields, RepeatCommand(parsed));

  // Without a reachable display Qt would abort; the guard turns that into one clear line and
  // exit status 1.
  StartGuard guard(argc > 0 ? argv[0] : nullptr);
  TApplication app(argc, argv);
  guard.Done();
  // The recording is opened once the display is there, before the window opens.
  std::unique_ptr<SessionRecorder> recorder;
  if (!parsed.record.empty()) {
    recorder = std::make_unique<SessionRecorder>();
    if (auto failed = recorder->Open(parsed.record, parsed.batch.force)) {
      std::fprintf(stderr, "%s\n",
                   ProgramLine("--record " + QuotedValue(parsed.record) + ": " + *failed).c_str());
      return 1;
    }
  }
  app.SetTitle(QString::fromUtf8(ApplicationTitle));
  QApplication::setApplicationName(QStringLiteral("advection-diffusion"));
  QGuiApplication::setDesktopFileName(QStringLiteral("advection-diffusion"));
  int stoppedBy = 0;  // the signal that ended a recording window, if one did
  try {
    std::unique_ptr<TForm1> form1 =
        StartForm1(parsed.scenario, fields, std::move(recorder), parsed.chartWindows);
    // A recording window stopped by Ctrl+C, a kill or a closed terminal ends as Exit does, so
    // that the recording gets its last line, and then with a batch run's status for the signal,
    // so that a script can tell it from a close; without one, the signals do what they always do.
    std::unique_ptr<StopSignalsToExit> stopping;
    if (!parsed.record.empty())
      stopping = std::make_unique<StopSignalsToExit>([&form1, &stoppedBy](int signal) {
        if (stoppedBy == 0) stoppedBy = signal;
        form1->EndRecording(TForm1::FailureTold::OnStandardError);
        form1->Exit1Click();
      });
    app.exec();
  } catch (const std::exception& e) {
    app.ShowException(QString::fromLocal8Bit(e.what()));
  }
  return stoppedBy != 0 ? BatchInterrupted + stoppedBy : 0;
}
