// CommandLineWording: an option as written, its value in double quotes, and "; see --help".
#include "scenario/wording.h"

#include <algorithm>

#include "scenario/quoted_value.h"

namespace {

class CommandLine final : public Wording {
 public:
  std::string Named(std::string_view option, std::optional<std::string_view> value) const override {
    // An unknown option's name is as it was given: with a control byte in it, it is quoted, its
    // bytes spelled out, so that the message stays one line.
    const bool plain = std::none_of(option.begin(), option.end(), [](char ch) {
      const auto b = static_cast<unsigned char>(ch);
      return b < 0x20 || b == 0x7F;
    });
    std::string named = plain ? std::string(option) : QuotedValue(option);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `" " + std::string`.
    if (value) named.append(" ").append(QuotedValue(*value));
    return named;
  }
  std::string Value(std::string_view, std::string_view value) const override {
    return std::string("\"").append(value).append("\"");
  }
  std::string Form(std::string_view, std::string_view form) const override {
    return std::string(form);
  }
  std::string Give(std::string_view option) const override {
    return std::string("give ").append(option);
  }
  std::string Refer(std::string_view option, std::string_view noun) const override {
    return std::string(option).append(" ").append(noun);
  }
  std::string_view Tail() const override { return "; see --help"; }
};

}  // namespace

const Wording& CommandLineWording() {
  static const CommandLine wording;
  return wording;
}
