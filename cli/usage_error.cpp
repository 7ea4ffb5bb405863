// The usage errors' messages: the option as written, its value quoted, what is wrong and what is
// allowed, then "; see --help"; and the message for an argument that no option took.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "cli/option_scan.h"

namespace parser {

UsageError Fault(std::string_view option, std::optional<std::string_view> value,
                 const std::string& what) {
  // An unknown option's name is as it was given: with a control byte in it, it is quoted, its
  // bytes spelled out, so that the message stays one line.
  const bool plain = std::none_of(option.begin(), option.end(), [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b < 0x20 || b == 0x7F;
  });
  std::string message = plain ? std::string(option) : QuotedValue(option);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `" " + std::string`.
  if (value) message.append(" ").append(QuotedValue(*value));
  message.append(": ").append(what).append("; see --help");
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
        name, value,
        std::string("unknown option; write options with two dashes, as ").append(twoDashes));
  return Fault(name, value, "unknown option");
}
