/*
 * Checks FieldState's grid handling: a value-initialised state is all zero, ResetFields fills only
 * the used cells, and MakeStartedState gives the default flow and blob. DepositBlob writes a
 * square of BlobTemp clipped to the grid. The deposit cases run from the centre out to coordinates
 * far off the grid, including INT_MIN and INT_MAX, and each is checked cell by cell over the whole
 * storage. The last test runs TimeStep and expects a deposit on the edge to keep its value.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/sim_fixture.h"

TEST(FieldState, ValueInitialisedStateIsAllZero) {
  auto s = std::make_unique<FieldState>();
  EXPECT_EQ(s->NX, 0);
  EXPECT_EQ(s->BlobSz, 0);
  EXPECT_EQ(s->Diff, 0.0);
  EXPECT_EQ(s->Time, 0.0);
  // Sampling every seventh row and column keeps the check cheap while still reaching cells past
  // the used grid.
  for (int i = 0; i < GridCapacity; i += 7)
    for (int j = 0; j < GridCapacity; j += 7) {
      ASSERT_EQ(s->Temp[i][j], 0.0);
      ASSERT_EQ(s->VelX[i][j], 0.0);
    }
}

TEST(FieldState, ResetGivesColdFieldDiagonalFlowAndLeavesSpareStorageAlone) {
  auto s = std::make_unique<FieldState>();
  s->NX = s->NY = 150;
  s->DX = 1.0 / s->NX;
  s->DY = 1.0 / s->NY;
  s->Temp[10][10] = 0.5;
  // The cell set to 0.5 beforehand must come back as zero, and DX and DY keep the values set
  // above.
  s->ResetFields();
  EXPECT_EQ(s->MaxVelSq, 2.0);
  EXPECT_EQ(s->DX, 1.0 / 150);
  EXPECT_EQ(s->DY, 1.0 / 150);
  for (int i = 0; i < GridCapacity; ++i)
    for (int j = 0; j < GridCapacity; ++j) {
      // Used cells run from 0 through 150 inclusive, so the grid is 151 x 151, and every cell
      // beyond must keep its zero.
      const bool used = i <= 150 && j <= 150;
      ASSERT_EQ(s->Temp[i][j], 0.0);
      ASSERT_EQ(s->VelX[i][j], used ? 1.0 : 0.0) << i << "," << j;
      ASSERT_EQ(s->VelY[i][j], used ? 1.0 : 0.0) << i << "," << j;
    }
}

TEST(FieldState, StartupValuesGiveLeftToRightFlowAndMediumBlob) {
  auto s = MakeStartedState();
  EXPECT_EQ(s->NX, 150);
  EXPECT_EQ(s->NY, 150);
  EXPECT_EQ(s->BlobSz, 5);
  EXPECT_EQ(s->BlobTemp, 1.0);
  EXPECT_EQ(s->MaxVelSq, 1.0);
  EXPECT_EQ(s->VelX[150][150], 1.0);
  EXPECT_EQ(s->VelY[150][150], 0.0);
}

struct DepositCase {
  const char* name;
  int x, y, blobSz;
  int firstRow, lastRow, firstCol, lastCol;  // inclusive; lastRow < firstRow means nothing
};

class DepositBlobTest : public ::testing::TestWithParam<DepositCase> {};

TEST_P(DepositBlobTest, WritesExactlyTheClippedSquare) {
  const DepositCase& c = GetParam();
  auto s = MakeStartedState();
  s->BlobSz = c.blobSz;
  s->BlobTemp = 0.75;
  s->DepositBlob(c.x, c.y);
  int written = 0;
  for (int i = 0; i < GridCapacity; ++i)
    for (int j = 0; j < GridCapacity; ++j) {
      const bool inside = i >= c.firstRow && i <= c.lastRow && j >= c.firstCol && j <= c.lastCol;
      ASSERT_EQ(s->Temp[i][j], inside ? 0.75 : 0.0) << "cell " << i << "," << j;
      written += inside;
    }
  // An empty range, such as firstRow 1 and lastRow 0, counts as zero rows rather than a negative
  // count.
  const int rows = std::max(0, c.lastRow - c.firstRow + 1);
  const int cols = std::max(0, c.lastCol - c.firstCol + 1);
  EXPECT_EQ(written, rows * cols);
}

// Rows span y - BlobSz to y + BlobSz - 1 and columns x - BlobSz to x + BlobSz - 1, clipped to
// 0..150. For example, LeftEdgeCut at x = 3, y = 100, size 5 gives rows 95..104 and columns -2..7,
// clipped to 0..7. JustOffRightEdge at x = 153 keeps columns 148..150.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepositBlobTest,
    ::testing::Values(DepositCase{"Centre_Small", 75, 75, 2, 73, 76, 73, 76},
                      DepositCase{"TopLeftCorner_Medium", 0, 0, 5, 0, 4, 0, 4},
                      DepositCase{"BottomRightCorner_Large", 150, 150, 20, 130, 150, 130, 150},
                      DepositCase{"LeftEdgeCut", 3, 100, 5, 95, 104, 0, 7},
                      DepositCase{"JustOffRightEdge", 153, 60, 5, 55, 64, 148, 150},
                      DepositCase{"FarLeftOfGrid", -100, 50, 20, 1, 0, 1, 0},
                      DepositCase{"FarBelowGrid", 40, 1000, 20, 1, 0, 1, 0},
                      DepositCase{"ExtremeInts", INT_MIN, INT_MAX, 20, 1, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The second deposit is a 4 x 4 square of 0.0 that must replace the 1.0 of the first. Cell 72,72
// lies only in the first square (55..94), so it keeps 1.0.
TEST(FieldState, DepositOverwritesRatherThanAdds) {
  auto s = MakeStartedState();
  s->BlobSz = 20;
  s->BlobTemp = 1.0;
  s->DepositBlob(75, 75);
  s->BlobSz = 2;
  s->BlobTemp = 0.0;
  s->DepositBlob(75, 75);
  for (int i = 73; i <= 76; ++i)
    for (int j = 73; j <= 76; ++j) EXPECT_EQ(s->Temp[i][j], 0.0);
  EXPECT_EQ(s->Temp[72][72], 1.0);
}

TEST(FieldState, CornerDepositBecomesAFixedBoundaryValue) {
  auto s = MakeStartedState();
  s->DepositBlob(0, 0);
  // Two hundred steps, with TimeStep's argument alternating 0 and 1, let the flow carry heat
  // inward while the edge cells stay exactly at BlobTemp.
  for (int step = 0; step < 200; ++step) s->TimeStep(step % 2);
  for (int k = 0; k <= 4; ++k) {
    EXPECT_EQ(s->Temp[0][k], 1.0);
    EXPECT_EQ(s->Temp[k][0], 1.0);
  }
  // The interior next to it has been warmed by the flow from the edge.
  EXPECT_GT(s->Temp[2][6], 0.0);
}
