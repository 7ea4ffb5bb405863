// The byte-level damage the random-damage tests do to a file's text: one edit at byte `at`
// (text.size() is the end). Kinds 0 to 4 flip a bit, put another byte in, insert one, erase one
// or two, or repeat a run of the text; any other kind cuts the text at `at`. `pick(n)` gives a
// whole number from 0 to n, `byte()` a byte to write.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t kByteEditKinds = 5;  // the kinds before the cut

template <typename Pick, typename Byte>
void EditBytes(std::string& text, std::size_t kind, std::size_t at, Pick&& pick, Byte&& byte) {
  switch (kind) {
    case 0:
      if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << pick(7)));
      break;
    case 1:
      if (at < text.size()) text[at] = byte();
      break;
    case 2:
      text.insert(at, 1, byte());
      break;
    case 3:
      if (at < text.size()) text.erase(at, 1 + pick(2));
      break;
    case 4:
      text.insert(at, text.substr(pick(text.size()), pick(8)));  // a run of the text repeated
      break;
    default:
      text.resize(at);
      break;
  }
}
