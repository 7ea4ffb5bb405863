// The program's name, which every line it prints starts with.
#pragma once

#include <string>

inline constexpr const char* kProgramName = "advection-diffusion";

// `message` as the program prints it: "advection-diffusion: " first.
inline std::string ProgramLine(const std::string& message) {
  return std::string(kProgramName) + ": " + message;
}
