// IsUtf8Text: each byte sequence checked against UTF-8's well-formed forms.
#include "cli/utf8_text.h"

#include <cstddef>

bool IsUtf8Text(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (b == 0) return false;
    // C0, C1 and F5 to FF lead no character: they begin overlong forms or code points past
    // U+10FFFF.
    const int more = b < 0x80                 ? 0
                     : b >= 0xC2 && b <= 0xDF ? 1
                     : b >= 0xE0 && b <= 0xEF ? 2
                     : b >= 0xF0 && b <= 0xF4 ? 3
                                              : -1;
    if (more < 0 || k + more >= text.size() + (more == 0 ? 1 : 0)) return false;
    // The second byte's range rules out the other overlong forms (after E0 and F0), the
    // surrogates (after ED) and the code points past U+10FFFF (after F4).
    const unsigned low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const unsigned high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    for (int m = 1; m <= more; ++m) {
      const unsigned c = static_cast<unsigned char>(text[k + m]);
      if (c < (m == 1 ? low : 0x80) || c > (m == 1 ? high : 0xBF)) return false;
    }
    k += static_cast<std::size_t>(more) + 1;
  }
  return true;
}
