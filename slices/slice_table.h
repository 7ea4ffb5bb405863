// The fixed table of slice slots, the colour of each slot, and the sampling of the temperature
// along a slice into a chart series.
#pragma once

#include <array>
#include <string>

#include "sim/field_state.h"
#include "slices/colours.h"
#include "slices/slice_record.h"
#include "slices/slot_set.h"

// The colour of a slot's window and of its line on the field picture.
TColor SlotColour(int slot);

// What sampling needs of a chart series.
class LineSeries {
 public:
  virtual ~LineSeries();
  virtual void Clear() = 0;
  // Appends a value at the next x (0, 1, 2, ...).
  virtual void Add(double value, const std::string& label, TColor colour) = 0;
};

// Refills `series` with the temperature at n + 1 evenly stepped cells from (X0, Y0) to
// (X1, Y1), n being the larger of the two coordinate differences. A slice of no length gives one
// sample at its start; samples off the used grid are clamped onto it.
void FillSlice(const SliceRecord& slice, const FieldState& state, LineSeries& series);

// Slots that refer to slice windows the table does not own. A slot is empty when it refers to
// none; the slot of the slice being drawn with the right button is ActiveSlice(), or -1. It
// changes only through the transitions below: Occupy, Finish and Release.
template <typename Window>
class SliceTable {
 public:
  static constexpr int NoSlice = -1;

  int ActiveSlice() const { return activeSlice_; }

  bool IsEmpty(int slot) const { return slots_[slot] == nullptr; }
  Window* At(int slot) const { return slots_[slot]; }

  // The lowest empty slot, or NoSlice when all are taken.
  int FirstFree() const {
    return LowestFreeSlot([this](int k) { return IsEmpty(k); });
  }

  // The slice drawn with the right button, or nullptr.
  Window* Active() const { return activeSlice_ == NoSlice ? nullptr : slots_[activeSlice_]; }

  void Occupy(int slot, Window* window) {
    slots_[slot] = window;
    activeSlice_ = slot;
  }
  void Finish() { activeSlice_ = NoSlice; }
  void Release(int slot) {
    if (!SlotSet::IsSlot(slot)) return;
    slots_[slot] = nullptr;
    if (activeSlice_ == slot) activeSlice_ = NoSlice;
  }

 private:
  std::array<Window*, NSlices> slots_{};
  int activeSlice_ = NoSlice;
};
