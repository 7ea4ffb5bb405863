// A session written as it happens, in the form --play reads: one option a line, each action
// under the --at of the step it happened at, each line handed to the system as soon as its
// action is done, so that a crash or a kill loses nothing that was done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scenario/owned_fd.h"
#include "scenario/scenario_actions.h"

class SessionRecorder {
 public:
  SessionRecorder() = default;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Starts a recording at `path`: a new file, or with `replace` an existing one emptied. Returns
  // why it cannot, or nullopt.
  std::optional<std::string> Open(const std::string& path, bool replace);

  // Writes `action`, done once `step` steps were taken: "--at step" first when the step has
  // moved on since the last line. A field file's path is written so that it resolves from the
  // recording's folder, as $'...' where it holds a line break or blanks at an end (SessionLine),
  // so that every path can be recorded. Returns why the line could not be written, or nullopt;
  // after a failure the recorder is closed and writes nothing more.
  std::optional<std::string> Write(int step, const ScenarioAction& action);

  // Ends the recording with "--at step", the steps the run took, and closes it.
  std::optional<std::string> End(int step);

  bool Recording() const { return fd_.Open(); }
  const std::string& Path() const { return path_; }

 private:
  std::optional<std::string> Line(const std::string& line);
  void Close();

  OwnedFd fd_;
  std::string path_;
  std::string folder_;       // the recording's folder, absolute
  int step_ = 0;             // the step of the last --at written
  std::int64_t length_ = 0;  // the bytes of the whole lines written
};
