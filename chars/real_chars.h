// Doubles to text and back, exactly as <charconv> gives them: std::to_chars without a format
// (the shortest text that reads back the same) and with a fixed precision, and std::from_chars
// in the general format. The standard library's are used where it has them; the libc++ of
// Debian 12's emscripten has no floating-point <charconv>, so the WebAssembly build uses the
// Own* versions below, built on C's printf and strtod, which are exact. A test compares the two
// on this machine.
#pragma once

#include <charconv>

// std::to_chars(first, last, value).
std::to_chars_result RealToChars(char* first, char* last, double value);
// std::to_chars(first, last, value, std::chars_format::fixed, precision).
std::to_chars_result RealToCharsFixed(char* first, char* last, double value, int precision);
// std::from_chars(first, last, value, std::chars_format::general).
std::from_chars_result RealFromChars(const char* first, const char* last, double& value);

// The same, from printf and strtod.
std::to_chars_result OwnRealToChars(char* first, char* last, double value);
std::to_chars_result OwnRealToCharsFixed(char* first, char* last, double value, int precision);
std::from_chars_result OwnRealFromChars(const char* first, const char* last, double& value);
