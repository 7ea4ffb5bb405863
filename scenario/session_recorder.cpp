// SessionRecorder: a recording opened, each action written as its line with an --at before it
// when the step has moved on, and the last --at at the end.
#include "scenario/session_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "scenario/action_text.h"
#include "scenario/append_whole.h"
#include "scenario/run_target.h"
#include "scenario/system_error.h"

namespace {

// `path` as a session file in `folder` names it: relative to that folder where it can be.
std::string FromFolder(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  const std::filesystem::path relative = absolute.lexically_normal().lexically_relative(folder);
  return relative.empty() ? absolute.lexically_normal().string() : relative.string();
}

}  // namespace

std::optional<std::string> SessionRecorder::Open(const std::string& path, bool replace) {
  Close();
  if (auto fault = TargetFault(path, TargetKind::File)) return fault;
  // Emptied only once it is held: a recording another window is writing is left alone.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? 0 : O_EXCL);
  fd_.Reset(::open(path.c_str(), flags, 0666));
  if (!fd_.Open()) {
    const int error = errno;
    if (error == EEXIST && TargetLock::HeldByAnother(path)) return TargetBusy(TargetKind::File);
    if (error == EEXIST) return "exists; give --force to replace it, or choose another file";
    return SystemErrorText(error);
  }
  // The lock is the open file's, for as long as the recording is written.
  if (!TargetLock::HoldOpenFile(fd_.Get())) {
    Close();
    return TargetBusy(TargetKind::File);
  }
  if (replace && ::ftruncate(fd_.Get(), 0) != 0) {
    const int error = errno;
    Close();
    return SystemErrorText(error);
  }
  path_ = path;
  std::error_code ec;
  // The folder of the file made absolute, not the other way round: a bare name's folder is
  // empty, which has no absolute form.
  folder_ = std::filesystem::absolute(path, ec).parent_path().lexically_normal().string();
  step_ = 0;
  length_ = 0;
  return Line(
      "# A session of advection-diffusion, recorded as it went. Replay it in the window with\n"
      "# --play FILE, or to files with --batch --play FILE --every K --output DIR.");
}

std::optional<std::string> SessionRecorder::Write(int step, const ScenarioAction& action) {
  if (!Recording()) return std::nullopt;
  if (step != step_) {
    if (auto failed = Line("--at " + std::to_string(step))) return failed;
    step_ = step;
  }
  // The value is the rest of the line, with no quoting ("--flow swirl", "--field a b.csv"), but
  // a path that holds a line break, or blanks at an end, is written with escapes, as $'...'.
  if (const auto* load = std::get_if<LoadField>(&action))
    return Line(SessionLine(LoadField{FromFolder(load->path, folder_)}));
  return Line(SessionLine(action));
}

std::optional<std::string> SessionRecorder::End(int step) {
  if (!Recording()) return std::nullopt;
  const std::optional<std::string> failed = Line("--at " + std::to_string(step));
  Close();
  return failed;
}

// A line that does not fit, as on a full disk, is cut back off: the recording holds whole lines
// only, so that a replay never reads a number cut short.
std::optional<std::string> SessionRecorder::Line(const std::string& line) {
  const std::string bytes = line + '\n';
  if (const int error = AppendWhole(fd_.Get(), bytes.data(), bytes.size(), length_); error != 0) {
    Close();
    return SystemErrorText(error);
  }
  return std::nullopt;
}

void SessionRecorder::Close() {
  fd_.Reset();
}
