// ReadSessionFile: a file given to --play, read whole with its size limit and checked to be
// text, then line by line, each line an option given in the file's place.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "cli/option_scan.h"
#include "cli/utf8_text.h"
#include "scenario/input_file.h"

namespace parser {

namespace {

// `text` without the spaces and tabs at its start (`front`) and at its end (`back`).
std::string_view WithoutBlanks(std::string_view text, bool front, bool back) {
  while (front && !text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (back && !text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The text of the session file at `path`, or what is wrong with the file.
std::variant<std::string, std::string> SessionText(const std::string& path) {
  using Result = std::variant<std::string, std::string>;
  const auto fault = [](std::string what) {
    return Result(std::in_place_index<1>, std::move(what));
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fault("a folder; give a session file");
  // A named pipe or a device is refused before it is opened, as a field file is.
  std::string text;
  if (auto failed = ReadLimitedFile(path, kMaxSessionFileBytes, text)) {
    if (!failed->tooLarge) return fault(std::move(failed->what));
    return fault("larger than the " + std::to_string(kMaxSessionFileBytes >> 20) +
                 " MiB a session file may have");
  }
  if (!IsUtf8Text(text)) return fault("not a text file; a session file holds one option a line");
  return Result(std::in_place_index<0>, std::move(text));
}

}  // namespace

std::optional<std::string> ReadSessionFile(Scan& scan, std::string_view pathText) {
  const std::string path(pathText);
  if (scan.inFile) return "inside a session file; play one file at a time";
  std::variant<std::string, std::string> read = SessionText(path);
  if (read.index() == 1) return std::get<1>(read);
  std::string_view text = std::get<0>(read);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);

  scan.inFile = true;
  scan.folder = std::filesystem::path(path).parent_path().string();
  // The file's lines are command-line options, and their faults are named as the command line
  // names them, whoever gave the file.
  const Wording* callerWording = std::exchange(scan.wording, &CommandLineWording());
  std::optional<UsageError> failed;
  int number = 0;
  while (!text.empty() && !failed) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = WithoutBlanks(line, true, false);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = path + ": line " + std::to_string(number) + ": ";

    // "--opt VALUE" or "--opt=VALUE": the value is the rest of the line, unquoted. Blanks nobody
    // sees are forgiven: at the line's end, and any run of them between the option and its
    // value. Only "--field=PATH" takes its path to the line's very end, so that a path that
    // ends in a blank can be written.
    const std::size_t cut = line.find_first_of(" \t=");
    const std::string_view name = line.substr(0, cut);
    const Option* option = name.rfind("--", 0) == 0 ? OptionNamed(name) : nullptr;
    const bool joined = cut != std::string_view::npos && line[cut] == '=';
    if (!(joined && option && option->info.form == "FILE")) line = WithoutBlanks(line, false, true);
    std::optional<std::string_view> value;
    if (joined)
      value = line.substr(cut + 1);
    else if (cut < line.size())
      value = WithoutBlanks(line.substr(cut), true, false);
    scan.place = where;
    if (!option) {
      failed = UnknownArgument(line, false);
    } else if (!option->info.inSessionFile) {
      failed = Fault(*scan.wording, option->info.name, value,
                     "not in a session file; give it on the command line");
    } else if (value && value->rfind("$'", 0) == 0) {
      // A value written as $'...', with escapes: a path that holds a line break.
      std::string fault;
      if (const std::optional<std::string> read = ReadDollarQuoted(*value, fault))
        failed = ApplyOption(scan, *option, std::string_view(*read));
      else
        failed = Fault(*scan.wording, option->info.name, value, fault);
    } else {
      failed = ApplyOption(scan, *option, value);
    }
    if (failed) failed->message.insert(0, where);
  }
  scan.inFile = false;
  scan.wording = callerWording;
  scan.folder.clear();
  scan.place.clear();
  if (!failed) return std::nullopt;
  scan.lineFault = std::move(failed);
  return scan.lineFault->message;
}

}  // namespace parser
