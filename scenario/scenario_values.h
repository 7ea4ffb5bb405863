// The values the scenario options take, read strictly and written back: the names of the
// choices, whole numbers, finite decimals and lists of cells. Shared by the command-line scan and
// by the text that writes the options back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/flow_table.h"

// A choice's item and the name an option gives it.
struct NamedItem {
  std::string_view name;
  int item;
};

// The flow names in the order of FlowPattern, from the flow table; the scheme names by item, the
// blob-size names by item.
inline constexpr std::array<NamedItem, kFlowTable.size()> kFlowNames = [] {
  std::array<NamedItem, kFlowTable.size()> names{};
  for (std::size_t k = 0; k < kFlowTable.size(); ++k)
    names[k] = {kFlowTable[k].option, static_cast<int>(kFlowTable[k].pattern)};
  return names;
}();
inline constexpr std::array<NamedItem, 2> kSchemeNames = {{{"upwind", 0}, {"lax-wendroff", 1}}};
inline constexpr std::array<NamedItem, 3> kBlobSizeNames = {
    {{"small", 0}, {"medium", 1}, {"large", 2}}};

// The item named `name` exactly, if any.
template <std::size_t N>
std::optional<int> ItemNamed(const std::array<NamedItem, N>& names, std::string_view name) {
  for (const NamedItem& n : names)
    if (n.name == name) return n.item;
  return std::nullopt;
}

// The name of `item`, or "" when there is none.
template <std::size_t N>
std::string_view NameOfItem(const std::array<NamedItem, N>& names, int item) {
  for (const NamedItem& n : names)
    if (n.item == item) return n.name;
  return {};
}

// "a, b, c": the names of a choice as a message lists them.
template <std::size_t N>
std::string NameList(const std::array<NamedItem, N>& names) {
  std::string list;
  for (const NamedItem& n : names) {
    if (!list.empty()) list += ", ";
    list += n.name;
  }
  return list;
}

// The whole of `text` read as a decimal int by std::from_chars: no sign but '-', no spaces,
// nothing left over, within the range of int.
std::optional<int> WholeInt(std::string_view text);

// Which side of int's range `text` lies on when it is a whole number as WholeInt reads it, of
// any length, but beyond that range: 1 above ("2147483648"), -1 below ("-2147483649"), 0 when
// it is within the range or no whole number at all.
int WholeIntBeyond(std::string_view text);

// The whole of `text` read as a finite double by std::from_chars in chars_format::general
// ('.' as the decimal point whatever the locale): no '+', no spaces, no NaN or infinity, nothing
// left over, within the range of a double.
std::optional<double> WholeFiniteDouble(std::string_view text);

// `text` cut at every ',' and each part read by WholeInt; nullopt unless there are exactly
// `count` parts and each reads whole.
std::optional<std::vector<int>> WholeIntList(std::string_view text, std::size_t count);
// For a list WholeIntList refuses only because a part lies beyond int's range: 1 when a part lies
// above it, else -1 (a part below it); 0 when the list is refused for anything else, or read.
int WholeIntListBeyond(std::string_view text, std::size_t count);
