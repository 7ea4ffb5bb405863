// TypeFault: "PARAMETER must be WHAT IT TAKES, not WHAT IT GOT".
#include "batch/type_fault.h"

namespace {

// Gives the phrase that follows "must be" for each kind of parameter; for example, Wanted::Whole
// gives "a whole number (int)".
std::string_view WantedText(Wanted wanted) {
  switch (wanted) {
    case Wanted::Number:
      return "a number (int or float)";
    case Wanted::Whole:
      return "a whole number (int)";
    case Wanted::Text:
      return "a str";
    case Wanted::Path:
      return "a path (str, bytes or os.PathLike)";
    case Wanted::Flag:
      return "a bool";
    case Wanted::Field:
      return "a path or an array of real numbers (float or int)";
    case Wanted::Options:
      return "a list of str";
  }
  // Reached only for a value outside the listed enumerators, and then the phrase is empty.
  return "";
}

}  // namespace

// Appends to a copy of `parameter`, so ("diffusion", Wanted::Number, "bool") gives "diffusion must
// be a number (int or float), not bool".
std::string TypeFault(std::string_view parameter, Wanted wanted, std::string_view given) {
  return std::string(parameter)
      .append(" must be ")
      .append(WantedText(wanted))
      .append(", not ")
      .append(given);
}

std::string ArrayTypeFault(std::string_view parameter, Wanted wanted, std::string_view dtype,
                           bool masked) {
  // The type given becomes "an array of" or "a masked array of" followed by the dtype, so a masked
  // complex128 array ends "not a masked array of complex128".
  return TypeFault(parameter, wanted,
                   std::string(masked ? "a masked array of " : "an array of ").append(dtype));
}
