// How a message names the values of a program's call, in Python's words: each parameter as
// name=value, a number as the call gave it and a string or a path as repr() writes it, and no
// "; see --help" after it:
//   x=151, y=0: a cell outside the grid; use x and y, whole numbers from 0 to 150
// The messages themselves are the command line's (cli/), made once; this only names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenario/wording.h"

// A value a call was given for one of its parameters: the parameter's name, the value's text as
// the command line takes it ("0.0004", "swirl", "40", a path), and whether it is text (a string
// or a path), which a message shows as repr() writes it, rather than a number.
struct CallValue {
  std::string name;
  std::string text;
  bool quoted = false;
};

class CallWording final : public Wording {
 public:
  CallWording() = default;
  // The call gives `option` by `values`, in the order the option's value lists them
  // ("--deposit" by x and y); an option without a value by its flag's name alone.
  CallWording(std::string_view option, std::vector<CallValue> values) {
    Gives(option, std::move(values));
  }
  CallWording& Gives(std::string_view option, std::vector<CallValue> values);

  // x=151, y=0; the values the call gave, whatever `value` the option was read with.
  std::string Named(std::string_view option, std::optional<std::string_view> value) const override;
  // 'out.mkv'
  std::string Value(std::string_view option, std::string_view value) const override;
  // x and y
  std::string Form(std::string_view option, std::string_view form) const override;
  // pass force=True
  std::string Give(std::string_view option) const override;
  // the parameter's name
  std::string Refer(std::string_view option, std::string_view noun) const override;
  std::string_view Tail() const override { return ""; }

 private:
  const std::vector<CallValue>* ValuesOf(std::string_view option) const;
  std::vector<std::pair<std::string, std::vector<CallValue>>> given_;
};

// A parameter's value as a message shows it: name=value.
std::string NamedValue(const CallValue& value);

// `text` (UTF-8) as Python's repr() writes a str: in single quotes, or in double quotes when it
// holds a single quote and no double quote; a backslash, the quote, a tab, a line feed and a
// carriage return escaped, and a control or other unprintable character as \xhh, \uhhhh or
// \Uhhhhhhhh. A byte that is not part of UTF-8 is written \xhh too.
std::string PythonStringRepr(std::string_view text);
