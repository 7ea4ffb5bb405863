// The main window: the controls, the menu and the run loop, the field view with its mouse work,
// and, as members, the two pictures, the simulation state and the slice table.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "cli/chart_windows.h"
#include "scenario/scenario_player.h"
#include "scenario/session_recorder.h"
#include "sim/field_state.h"
#include "slices/slice_table.h"
#include "ui_Unit1.h"

class TSliceForm;

class TForm1 : public QMainWindow, public Ui::Form1 {
  Q_OBJECT

 public:
  // Loads the design and sets up the empty slice table. FormCreate follows separately.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QTimer* Timer1 = nullptr;

  QImage FieldBitmap;
  QImage ScaleBitmap;
  // The simulation state: held for the whole run, on the heap because of its size.
  const std::unique_ptr<FieldState> State;
  SliceTable<TSliceForm> Slices;

  // Creation handler: brings the simulation to its start state and starts the run.
  void FormCreate();
  // The run loop's tick.
  void Timer1Timer();
  // Composes the field picture, refills the slice charts and puts the picture on the view.
  void FormPaint();

  void BtnStartStopClick();
  void ScrollBarDiffChange();
  void RadioGroupBlobSzClick();
  void BlobTempScMouseDown(Qt::MouseButton button, int x, int y);
  void BlobTempScPaint();
  void LeftToRight1Click();
  void DiagDown1Click();
  void Explode1Click();
  void Swirl1Click();
  void Still1Click();
  void Implode1Click();
  void Wave1Click();
  void Exit1Click();
  void About1Click();

  // Plays a scenario's actions in order through the handlers above, as the user's clicks would;
  // `fields` holds its field files, read beforehand. The actions due at step 0 are played now;
  // those of a later --at when the tick that takes that many steps is done.
  void PlayScenario(const Scenario& scenario, const ScenarioFields& fields);

  // Records the session from now on into `recorder`, which is open: every action the user
  // takes, and every action a scenario plays, each under the --at of its step.
  void RecordTo(std::unique_ptr<SessionRecorder> recorder);
  // Where a failure to write the recording's last line is told: in a box, or on standard error
  // when the window ends on a stop signal, where nobody may be at the screen to close a box.
  enum class FailureTold { InABox, OnStandardError };
  // Writes the recording's last line, the steps taken, and ends it; as Exit and closing the
  // main window do.
  void EndRecording(FailureTold told = FailureTold::InABox);
  // Writes `action` to the recording, if there is one. A failed write says so once and ends
  // the recording; the run goes on.
  void Record(const ScenarioAction& action);

  // The steps the run has taken: the ticks whose step succeeded. A refused step counts for
  // nothing, and while the run is paused or a slice is drawn the count stands still.
  int StepsTaken = 0;

  // Where each new chart window opens: at its design place, or beside this window.
  ChartWindows ChartWindowsPlace = ChartWindows::Default;

  void TempPntBoxMouseDown(Qt::MouseButton button, int x, int y);
  void TempPntBoxMouseMove(int x, int y);
  void TempPntBoxMouseUp(Qt::MouseButton button, int x, int y);

  static const char* const AboutText;
  static const char* const TooManySlicesText;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplyPattern(FlowPattern pattern);
  void PlayDueActions();
  void NSchemeGroupClick();
  void RadioGroupBlobSzChosen();
  void ReportOverflow(int scheme);
  void SliceWindowClosed(int slot);
  void ConnectHandlers();

  bool overflowNoticeOpen_ = false;
  // The scenario's actions still to come, played as the steps reach them.
  std::unique_ptr<ScenarioCursor> scenario_;
  std::unique_ptr<SessionRecorder> recorder_;
};

// Creates the main window and runs its creation handler; an exception from the handler is shown
// by the application object and start-up goes on.
std::unique_ptr<TForm1> CreateForm1();

// The program's start-up with a scenario: creates the main window, shows it, then plays
// `scenario` on it, as the user's clicks right after the window appears would.
// With a `recorder`, the window records the session into it from the scenario's first action.
// `chartWindows` says where its chart windows open, the scenario's among them.
std::unique_ptr<TForm1> StartForm1(const Scenario& scenario, const ScenarioFields& fields,
                                   std::unique_ptr<SessionRecorder> recorder = nullptr,
                                   ChartWindows chartWindows = ChartWindows::Default);
