// Fuzz target of the command-line parser: the input cut at each NUL byte into arguments, as a
// program's arguments can hold any byte but NUL, and read by ParseScenarioArgs. An accepted line
// gives a scenario that reads back from its own arguments as the same, and passes on what it does
// not take untouched and in order, each such argument refused, when the caller refuses it, in one
// line; a refused one names its fault in one line of the form main
// prints after the program's name. --play is left to the session file's target: here it would
// read whatever file the fuzzer names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/scenario_args.h"
#include "tests/fuzz/fuzz_report.h"
#include "tests/session_file_checks.h"

namespace {

void Fail(const std::vector<std::string>& args, const std::string& fault) {
  FuzzFailure("scenario_args_fuzz", session_checks::Shown(args) + ": " + fault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    args.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  for (const std::string& a : args)
    if (a.rfind("--play", 0) == 0) return -1;  // not kept in the corpus

  const auto result = ParseScenarioArgs(args);
  if (const auto* parsed = std::get_if<ParsedArgs>(&result)) {
    if (std::string fault = session_checks::RereadFault(parsed->scenario); !fault.empty())
      Fail(args, fault);
    if (std::string fault = session_checks::RulesFault(parsed->scenario); !fault.empty())
      Fail(args, fault);
    // What was passed on is a part of the line, in its order, each argument as it was.
    std::size_t next = 0;
    for (const std::string& other : parsed->other) {
      while (next < args.size() && args[next] != other) ++next;
      if (next == args.size()) Fail(args, "passed on " + QuotedValue(other) + ", not as given");
      ++next;
    }
    // What the caller says of an argument passed on, should no one else take it.
    bool afterDashes = false;
    for (const std::string& other : parsed->other) {
      afterDashes = afterDashes || other == "--";
      const UsageError unknown = UnknownArgument(other, afterDashes || other.rfind('-', 0) != 0);
      if (std::string fault = session_checks::MessageFault(unknown); !fault.empty())
        Fail(args, "passed on " + QuotedValue(other) + ": " + fault);
    }
    if (parsed->batch.batch && parsed->other.empty() && parsed->batch.steps < 1)
      Fail(args, "a batch run of no steps");
    return 0;
  }
  const UsageError& e = std::get<UsageError>(result);
  if (std::string fault = session_checks::MessageFault(e); !fault.empty()) Fail(args, fault);
  // The message starts with what it is about, as given or, with control bytes, quoted; and it
  // quotes the value it names.
  const std::string& m = e.message;
  if (!e.option.empty() && m.rfind(e.option, 0) != 0 && m.rfind(QuotedValue(e.option), 0) != 0)
    Fail(args, "a message that does not start with its option " + QuotedValue(e.option) + ": " + m);
  if (!e.value.empty() && m.find(QuotedValue(e.value)) == std::string::npos)
    Fail(args, "a message that does not quote its value " + QuotedValue(e.value) + ": " + m);
  if (e.option.empty() && e.value.empty()) Fail(args, "a fault about nothing: " + m);
  return 0;
}
