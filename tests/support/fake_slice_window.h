// A stand-in for a slice window where only its slice record matters: all that the slice table
// and the picture code ask of a window.
#pragma once

#include "slices/slice_record.h"

struct FakeSliceWindow {
  SliceRecord record;
  const SliceRecord& Record() const { return record; }
};
