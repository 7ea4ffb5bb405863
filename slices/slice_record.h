// One slice: a straight line across the field, from the right-button press to its release, and
// the slot it occupies.
#pragma once

struct SliceRecord {
  int X0 = 0;  // start column
  int Y0 = 0;  // start row
  int X1 = 0;  // end column
  int Y1 = 0;  // end row
  int SliceNo = 0;
};
