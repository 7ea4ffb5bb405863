// SessionRecorder: a recording opened, each action written as its line with an --at before it
// when the step has moved on, and the last --at at the end.
#include "scenario/session_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

// `path` as a session file in `folder` names it: relative to that folder where it can be.
std::string FromFolder(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  const std::filesystem::path relative = absolute.lexically_normal().lexically_relative(folder);
  return relative.empty() ? absolute.lexically_normal().string() : relative.string();
}

}  // namespace

SessionRecorder::~SessionRecorder() {
  Close();
}

std::optional<std::string> SessionRecorder::Open(const std::string& path, bool replace) {
  Close();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    if (errno == EEXIST) return "exists; give --force to replace it, or choose another file";
    return Reason(errno);
  }
  path_ = path;
  std::error_code ec;
  folder_ = std::filesystem::absolute(std::filesystem::path(path).parent_path(), ec)
                .lexically_normal()
                .string();
  step_ = 0;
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
  std::vector<std::string> args;
  if (const auto* load = std::get_if<LoadField>(&action))
    args = ScenarioActionArgs(LoadField{FromFolder(load->path, folder_)});
  else
    args = ScenarioActionArgs(action);
  // The value is the rest of the line, with no quoting: "--flow swirl", "--field a b.csv".
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  if (line.find_first_of("\r\n") != std::string::npos) {
    Close();
    return "a field file's name holds a line break, which a session file cannot";
  }
  return Line(line);
}

std::optional<std::string> SessionRecorder::End(int step) {
  if (!Recording()) return std::nullopt;
  const std::optional<std::string> failed = Line("--at " + std::to_string(step));
  Close();
  return failed;
}

std::optional<std::string> SessionRecorder::Line(const std::string& line) {
  const std::string bytes = line + '\n';
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Close();
      return Reason(error);
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return std::nullopt;
}

void SessionRecorder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
