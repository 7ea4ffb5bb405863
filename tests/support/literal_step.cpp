/*
 * Advances the field one step in two sweeps over the interior: the first writes each rate into
 * TempRate from the old temperatures, the second adds dt times that rate; edge rows and columns
 * are never written.
 */
#include "tests/support/literal_step.h"

double LiteralTimeStep(FieldState& s, int scheme) {
  // For example, with DX = 1/150, no flow and no diffusion, dt = (1/22500) / 0.00001 = 4.444; with
  // MaxVelSq = 1 it falls to 0.0033308.
  const double dt = (1.0 * s.DX) * s.DX / (4.0 * s.Diff + 2.0 * s.DX * s.MaxVelSq + 0.00001);
  auto& T = s.Temp;
  for (int i = 1; i <= s.NY - 1; ++i) {
    for (int j = 1; j <= s.NX - 1; ++j) {
      const double u = s.VelX[i][j];
      const double v = s.VelY[i][j];
      double lx = 0.0;
      double ly = 0.0;
      if (scheme == 1 || s.Diff > 0.0) {
        lx = (T[i][j + 1] - 2.0 * T[i][j] + T[i][j - 1]) / (s.DX * s.DX);
        ly = (T[i + 1][j] - 2.0 * T[i][j] + T[i - 1][j]) / (s.DY * s.DY);
      }
      if (scheme == 0) {
        const double ax = u > 0.0 ? (T[i][j] - T[i][j - 1]) / s.DX : (T[i][j + 1] - T[i][j]) / s.DX;
        const double ay = v > 0.0 ? (T[i][j] - T[i - 1][j]) / s.DY : (T[i + 1][j] - T[i][j]) / s.DY;
        s.TempRate[i][j] = (-u) * ax - v * ay + (lx + ly) * s.Diff;
      } else {
        const double gx = (T[i][j + 1] - T[i][j - 1]) * 0.5 / s.DX;
        const double gy = (T[i + 1][j] - T[i - 1][j]) * 0.5 / s.DY;
        s.TempRate[i][j] = (-u) * gx - v * gy + (u * u * dt * 0.5 + s.Diff) * lx +
                           (v * v * dt * 0.5 + s.Diff) * ly;
      }
    }
  }
  // Kept apart from the first sweep so that no rate reads a value already updated.
  for (int i = 1; i <= s.NY - 1; ++i) {
    for (int j = 1; j <= s.NX - 1; ++j) {
      T[i][j] = dt * s.TempRate[i][j] + T[i][j];
    }
  }
  return dt;
}
