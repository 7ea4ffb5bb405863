#include "sim/startup.h"

#include <iterator>

void SetStartupGrid(FieldState& state) {
  state.NX = StartupCells;
  state.NY = StartupCells;
  state.DX = 1.0 / state.NX;
  state.DY = 1.0 / state.NY;
}

int BlobSzForItem(int item, int current) {
  if (item < 0 || item >= static_cast<int>(std::size(BlobSizeOfItem))) return current;
  return BlobSizeOfItem[item];
}
