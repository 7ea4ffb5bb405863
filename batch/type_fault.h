// The messages of a value of the wrong type given to a program's call, in Python's words:
//   diffusion must be a number (int or float), not bool
#pragma once

#include <string>
#include <string_view>

// What a parameter takes.
enum class Wanted {
  Number,   // diffusion, blob_temperature
  Whole,    // cells, slots, steps, counts and scales
  Text,     // flow, scheme, blob_size
  Path,     // a file's path
  Flag,     // force
  Field,    // load_field's path or array
  Options,  // the command line's options
};

// The message for `parameter` given a value of the type named `given` ("bool", "float").
std::string TypeFault(std::string_view parameter, Wanted wanted, std::string_view given);
// The message for `parameter` given an array of `dtype` ("complex128"), `masked` or not.
std::string ArrayTypeFault(std::string_view parameter, Wanted wanted, std::string_view dtype,
                           bool masked);
