// The usage errors' messages: the option and its value as the caller's wording names them, what
// is wrong and what is allowed, then the wording's tail ("; see --help"); and the message for an
// argument that no option took.
#include <optional>
#include <string>
#include <string_view>

#include "cli/option_scan.h"

namespace parser {

UsageError Fault(const Wording& wording, std::string_view option,
                 std::optional<std::string_view> value, const std::string& what) {
  std::string message = wording.Named(option, value);
  message.append(": ").append(what).append(wording.Tail());
  return UsageError{std::string(option), std::string(value.value_or("")), message};
}

}  // namespace parser

using parser::Fault;
using parser::OptionNamed;

UsageError UnknownArgument(std::string_view arg, bool positional) {
  if (positional || arg.size() < 2 || arg[0] != '-')
    return UsageError{
        "", std::string(arg),
        QuotedValue(arg).append(": unexpected argument; every option starts with --; see --help")};
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  std::optional<std::string_view> value;
  if (equals != std::string_view::npos) value = arg.substr(equals + 1);
  // One dash where two belong: "-steps" for "--steps".
  // Appended piece by piece, as in Fault.
  std::string twoDashes("-");
  twoDashes.append(name);
  if (name.size() > 2 && name[1] != '-' && OptionNamed(twoDashes))
    return Fault(
        CommandLineWording(), name, value,
        std::string("unknown option; write options with two dashes, as ").append(twoDashes));
  return Fault(CommandLineWording(), name, value, "unknown option");
}
