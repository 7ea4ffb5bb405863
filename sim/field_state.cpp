// The operations on the simulation's state: the fields reset, a blob deposited, MaxVelSq kept
// up to date.
#include "sim/field_state.h"

#include <algorithm>
#include <cmath>

void RaiseMaxVelSq(FieldState& state, int i, int j) {
  const double speedSq = std::pow(state.VelX[i][j], 2.0) + std::pow(state.VelY[i][j], 2.0);
  if (speedSq > state.MaxVelSq) state.MaxVelSq = speedSq;
}

void FieldState::ResetFields() {
  MaxVelSq = 0.0;
  for (int i = 0; i <= NY; ++i) {
    for (int j = 0; j <= NX; ++j) {
      Temp[i][j] = 0.0;
      VelX[i][j] = 1.0;
      VelY[i][j] = 1.0;
      RaiseMaxVelSq(*this, i, j);
    }
  }
}

void FieldState::DepositBlob(int X, int Y) {
  // Positions far off the view must not overflow the int arithmetic below.
  const long long r = BlobSz;
  const long long firstRow = std::max<long long>(0, Y - r);
  const long long endRow = std::min<long long>(NY + 1, Y + r);
  const long long firstCol = std::max<long long>(0, X - r);
  const long long endCol = std::min<long long>(NX + 1, X + r);
  for (long long row = firstRow; row < endRow; ++row) {
    for (long long col = firstCol; col < endCol; ++col) {
      Temp[row][col] = BlobTemp;
    }
  }
}
