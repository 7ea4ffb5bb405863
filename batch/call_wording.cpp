// CallWording: a call's parameters named as name=value, a string as repr() writes it.
#include "batch/call_wording.h"

#include <cstdint>
#include <cstdio>

namespace {

// Whether Python's str.isprintable() holds for the code point `c`, for the characters a name or
// a path may hold: false for the controls, the separators other than the space, the format
// characters and the private and unassigned ranges below, true otherwise.
bool Printable(std::uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
  if (c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F)) return false;
  if ((c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000) return false;
  if ((c >= 0xD800 && c <= 0xF8FF) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return false;
  if (c == 0xFFFE || c == 0xFFFF || c >= 0xF0000) return false;
  return true;
}

// The code point that starts `text` at `at` and its length in bytes, or 0 bytes when no valid
// UTF-8 sequence starts there.
std::pair<std::uint32_t, std::size_t> CodePointAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t c = 0;
  if (lead < 0x80) return {lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
  } else {
    return {0, 0};
  }
  if (at + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
  return {c, length};
}

std::string Escaped(std::uint32_t c) {
  char text[16];
  if (c < 0x100)
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
  else if (c < 0x10000)
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
  else
    std::snprintf(text, sizeof text, "\\U%08x", static_cast<unsigned>(c));
  return text;
}

// A value as a message shows it: a number as given, a string or a path as repr() writes it.
std::string Shown(const CallValue& value) {
  return value.quoted ? PythonStringRepr(value.text) : value.text;
}

}  // namespace

std::string PythonStringRepr(std::string_view text) {
  const bool single = text.find('\'') != std::string_view::npos;
  const bool dbl = text.find('"') != std::string_view::npos;
  const char quote = single && !dbl ? '"' : '\'';
  std::string out(1, quote);
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, length] = CodePointAt(text, at);
    if (length == 0) {
      out += Escaped(static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    if (c == '\\' || c == static_cast<std::uint32_t>(quote)) {
      out.append(1, '\\').append(1, static_cast<char>(c));
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (!Printable(c)) {
      out += Escaped(c);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out + quote;
}

std::string NamedValue(const CallValue& value) {
  return value.name + "=" + Shown(value);
}

CallWording& CallWording::Gives(std::string_view option, std::vector<CallValue> values) {
  given_.emplace_back(std::string(option), std::move(values));
  return *this;
}

const std::vector<CallValue>* CallWording::ValuesOf(std::string_view option) const {
  for (const auto& [name, values] : given_)
    if (name == option) return &values;
  return nullptr;
}

std::string CallWording::Named(std::string_view option,
                               std::optional<std::string_view> value) const {
  const std::vector<CallValue>* values = ValuesOf(option);
  // An option the call does not give is none of its parameters: named as the command line
  // names it.
  if (values == nullptr || values->empty()) return CommandLineWording().Named(option, value);
  std::string named;
  for (const CallValue& v : *values) named += (named.empty() ? "" : ", ") + NamedValue(v);
  return named;
}

std::string CallWording::Value(std::string_view option, std::string_view value) const {
  const std::vector<CallValue>* values = ValuesOf(option);
  if (values == nullptr || values->size() != 1) return PythonStringRepr(value);
  return Shown(values->front());
}

std::string CallWording::Form(std::string_view option, std::string_view form) const {
  const std::vector<CallValue>* values = ValuesOf(option);
  if (values == nullptr || values->empty()) return std::string(form);
  std::string names;
  for (std::size_t k = 0; k < values->size(); ++k) {
    if (k > 0) names += k + 1 == values->size() ? " and " : ", ";
    names += (*values)[k].name;
  }
  return names;
}

std::string CallWording::Give(std::string_view option) const {
  const std::vector<CallValue>* values = ValuesOf(option);
  if (values == nullptr || values->empty()) return CommandLineWording().Give(option);
  return "pass " + values->front().name + "=True";
}

std::string CallWording::Refer(std::string_view option, std::string_view noun) const {
  const std::vector<CallValue>* values = ValuesOf(option);
  if (values == nullptr || values->empty()) return CommandLineWording().Refer(option, noun);
  return values->front().name;
}
