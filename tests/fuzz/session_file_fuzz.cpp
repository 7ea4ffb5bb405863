// Fuzz target of the session file's reader: the input's bytes as a session file played with
// --play, on the window's line, or on a batch run's when the input's length is odd (each play
// reads the file into a buffer of the largest size allowed, which is most of an input's time).
// Whatever the bytes, what comes back keeps the properties of session_file_checks.h: an accepted
// file is text, gives one action per line that holds an option, keeps the rules of a session and
// reads back from the command line as the same; a refusal is one line that names a line of the file
// holding an option, the file as not text, or a batch run with no steps.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/fuzz/fuzz_report.h"
#include "tests/session_file_checks.h"

namespace {

// The folder the inputs are written to, made once, removed at the end of the run.
class InputFolder {
 public:
  InputFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ads-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) FuzzFailure("session_file_fuzz", "no scratch folder");
    folder_ = pattern;
    file_ = (folder_ / "input.session").string();
  }
  ~InputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& File() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::string file_;
};

const InputFolder& Folder() {
  static const InputFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string& path = Folder().File();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) FuzzFailure("session_file_fuzz", "cannot write " + path);
  }
  const bool batch = size % 2 == 1;
  const session_checks::PlayCheck check = session_checks::CheckPlayed(path, text, batch);
  if (!check.fault.empty())
    FuzzFailure("session_file_fuzz", (batch ? "batch: " : "window: ") + check.fault + " in " +
                                         session_checks::Shown(text));
  return 0;
}
