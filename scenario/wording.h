// How a message names what its caller gave. The command line's messages name an option as
// written and its value quoted, and end by pointing to --help:
//   --flow "sideways": unknown flow; use one of left-to-right, ...; see --help
// A program's call names its parameters instead, with their values as the call's language
// writes them (batch/call_wording.h):
//   flow='sideways': unknown flow; use one of left-to-right, ...
// Each message's text is written once, where it is made; only the naming comes from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Wording {
 public:
  virtual ~Wording() = default;
  // The start of a message about `option` (as the option table names it: "--flow") and the
  // value given with it, if any: --flow "sideways"
  virtual std::string Named(std::string_view option,
                            std::optional<std::string_view> value) const = 0;
  // The value of `option` alone, as a sentence about it starts: "out.mkv" exists ...; the
  // command line's puts it in double quotes as it is.
  virtual std::string Value(std::string_view option, std::string_view value) const = 0;
  // The value form a rule shows for `option`, whose usage writes it `form`: X,Y
  virtual std::string Form(std::string_view option, std::string_view form) const = 0;
  // How a message asks for `option`, an option without a value: give --force
  virtual std::string Give(std::string_view option) const = 0;
  // How a message refers to the value of `option`, a `noun` such as "file": --animation file
  virtual std::string Refer(std::string_view option, std::string_view noun) const = 0;
  // What every usage error ends with: "; see --help", or nothing.
  virtual std::string_view Tail() const = 0;
};

// The command line's wording, which its messages (and their tests) keep byte for byte.
const Wording& CommandLineWording();
