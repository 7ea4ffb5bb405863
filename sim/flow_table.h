// The seven flows, listed once: for each pattern the name the --flow option gives it, the text
// of its command in the window's FlowPattern menu, and the label the window shows for it.
#pragma once

#include <array>
#include <string_view>

#include "sim/field_state.h"

struct FlowEntry {
  FlowPattern pattern;
  std::string_view option;  // --flow's value
  std::string_view menu;    // the menu command's text
  std::string_view label;   // what ApplyFlowPattern returns and the flow label shows
};

// In the order of FlowPattern, which is the menu's order.
inline constexpr std::array<FlowEntry, 7> kFlowTable = {{
    {FlowPattern::LeftToRight, "left-to-right", "LeftToRight", "Left To Right"},
    {FlowPattern::DiagDown, "diag-down", "DiagDown", "Diagonal"},
    {FlowPattern::Explode, "explode", "Explode", "Explode"},
    {FlowPattern::Swirl, "swirl", "Swirl", "Swirl"},
    {FlowPattern::Still, "still", "Still", "Still"},
    {FlowPattern::Implode, "implode", "Implode", "Implode"},
    {FlowPattern::Wave, "wave", "Wave", "Wave"},
}};

// The entry of `pattern`.
constexpr const FlowEntry& FlowEntryOf(FlowPattern pattern) {
  return kFlowTable[static_cast<std::size_t>(pattern)];
}

// Each entry stands at its pattern's place, so FlowEntryOf finds it.
static_assert([] {
  for (std::size_t k = 0; k < kFlowTable.size(); ++k)
    if (static_cast<std::size_t>(kFlowTable[k].pattern) != k) return false;
  return true;
}());
