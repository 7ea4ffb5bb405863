// The check that a session file is text: UTF-8 throughout, with no NUL byte.
#pragma once

#include <string_view>

// Whether `text` is UTF-8 throughout: a session file is text, and a binary one is refused.
bool IsUtf8Text(std::string_view text);
