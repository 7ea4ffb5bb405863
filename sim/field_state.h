// The whole state of the simulation: four grids of temperature and velocity and the scalar
// parameters of the run, with the operations that change them.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "sim/kernel_path.h"

// Storage of every grid in each direction. Only rows 0..NY and columns 0..NX are used; the rest
// stays 0.0.
constexpr int GridCapacity = 500;

// A fixed grid of doubles indexed [row][column], rows downward, columns rightward.
using FieldGrid = std::array<std::array<double, GridCapacity>, GridCapacity>;

// The seven velocity fields the user can choose from.
enum class FlowPattern { LeftToRight, DiagDown, Explode, Swirl, Still, Implode, Wave };

// Item indices of the numerical scheme choice.
constexpr int SchemeSimpleUpwind = 0;
constexpr int SchemeLaxWendroff = 1;

// Thrown by TimeStep when the step would store an infinity or a NaN. The field is then left
// exactly as it was before the step.
class StepOverflowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value-initialised FieldState (std::make_unique<FieldState>()) is all zeros. It is about
// 10 MB, so it belongs on the heap.
struct FieldState {
  FieldGrid Temp;      // temperature of each cell, nominally 0..1
  FieldGrid TempRate;  // rate of change from the last step, interior cells only
  FieldGrid VelX;      // velocity along the columns, positive rightward
  FieldGrid VelY;      // velocity along the rows, positive downward
  int NX;              // cell widths across the square
  int NY;              // cell widths down the square
  int BlobSz;          // half the side of a deposited square, in cells
  double BlobTemp;     // temperature a deposit writes
  double DX;           // cell width, 1/NX
  double DY;           // cell height, 1/NY
  double Time;         // simulated time: the sum of all step lengths
  double MaxVelSq;     // largest VelX^2 + VelY^2 over the used cells
  double Diff;         // diffusion coefficient, 0..0.01

  // New interior temperatures of the step in progress. A step commits them to Temp only once
  // it knows all of them are finite.
  FieldGrid StepStaging;

  // Cold field everywhere, diagonal flow (VelX = VelY = 1), MaxVelSq recomputed.
  void ResetFields();

  // Writes BlobTemp into the 2*BlobSz square that starts BlobSz cells above and left of cell
  // (column X, row Y), clipped to the used grid.
  void DepositBlob(int X, int Y);

  // Overwrites VelX and VelY over all used cells, recomputes MaxVelSq and returns the text the
  // main window shows for the pattern.
  std::string ApplyFlowPattern(FlowPattern pattern);

  // Advances Temp by one explicit step of the chosen scheme and returns the step length.
  // Throws StepOverflowError, leaving Temp untouched, if the step would not stay finite.
  double TimeStep(int scheme);

  // TimeStep with the given build of its loops, which the tests and benchmarks compare: every
  // build gives the same bits. Throws std::invalid_argument for a build this processor cannot
  // run (see KernelPathAvailable).
  double TimeStepWith(int scheme, KernelPath path);
};

// The step length for the current state: DX^2 / (4 Diff + 2 DX MaxVelSq + 1e-5).
double StepLength(const FieldState& state);

// Raises MaxVelSq to VelX[i][j]^2 + VelY[i][j]^2 when that is strictly greater.
void RaiseMaxVelSq(FieldState& state, int i, int j);
