// The slice slots and the rule that gives a new slice its slot: the lowest free one. The window's
// slice table, the command line's check of a session, the model's player and SlotsUsed all give
// slots by it, so that a scenario's slices land in the same slots whoever plays it.
#pragma once

#include <array>

// The number of slice slots: at most this many slices are open at once.
constexpr int NSlices = 4;

// The lowest slot for which `isFree(slot)` holds, or -1 when none does.
template <typename IsFree>
constexpr int LowestFreeSlot(IsFree isFree) {
  for (int k = 0; k < NSlices; ++k)
    if (isFree(k)) return k;
  return -1;
}

// Which slots are taken.
class SlotSet {
 public:
  static constexpr int None = -1;

  // Whether `slot` is a slot (0 to NSlices - 1) and taken.
  constexpr bool Taken(int slot) const { return IsSlot(slot) && taken_[slot]; }
  // The slot a new slice takes: the lowest free one, or None when all are taken.
  constexpr int LowestFree() const {
    return LowestFreeSlot([this](int k) { return !taken_[k]; });
  }
  // Takes the lowest free slot and returns it, or None when all are taken.
  constexpr int TakeLowest() {
    const int slot = LowestFree();
    if (slot != None) taken_[slot] = true;
    return slot;
  }
  // Marks `slot` taken; a number that is no slot is ignored.
  constexpr void Mark(int slot) {
    if (IsSlot(slot)) taken_[slot] = true;
  }
  // Frees `slot`; a number that is no slot is ignored.
  constexpr void Free(int slot) {
    if (IsSlot(slot)) taken_[slot] = false;
  }

  static constexpr bool IsSlot(int slot) { return slot >= 0 && slot < NSlices; }

 private:
  std::array<bool, NSlices> taken_{};
};
