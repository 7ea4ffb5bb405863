// The whole state of the simulation: four grids of temperature and velocity and the scalar
// parameters of the run, with the operations that change them.
#pragma once

#include <stdexcept>
#include <string>

#include "sim/field_grid.h"
#include "sim/kernel_path.h"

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

// A new FieldState is all zeros. Its five grids share one side, fixed when it is made: the
// window's GridCapacity (five grids of 2 MB), or the side of the one grid a state will hold
// (StartupGridSide: five of 178 kB). NX and NY stay below that side.
struct FieldState {
  // Grids of GridCapacity x GridCapacity, as the window holds them.
  FieldState() : FieldState(GridCapacity) {}
  // Grids of side x side.
  explicit FieldState(int side)
      : Temp(side), TempRate(side), VelX(side), VelY(side), StepStaging(side) {}

  FieldGrid Temp;       // temperature of each cell, nominally 0..1
  FieldGrid TempRate;   // rate of change from the last step, interior cells only
  FieldGrid VelX;       // velocity along the columns, positive rightward
  FieldGrid VelY;       // velocity along the rows, positive downward
  int NX = 0;           // cell widths across the square
  int NY = 0;           // cell widths down the square
  int BlobSz = 0;       // half the side of a deposited square, in cells
  double BlobTemp = 0;  // temperature a deposit writes
  double DX = 0;        // cell width, 1/NX
  double DY = 0;        // cell height, 1/NY
  double Time = 0;      // simulated time: the sum of all step lengths
  double MaxVelSq = 0;  // largest VelX^2 + VelY^2 over the used cells
  double Diff = 0;      // diffusion coefficient, 0..0.01

  // New interior temperatures of the step in progress. A step commits them to Temp only once
  // it knows all of them are finite.
  FieldGrid StepStaging;

  // The side of every grid.
  int GridSide() const { return Temp.Side(); }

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
