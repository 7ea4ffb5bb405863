// One grid of the simulation's state: a square of doubles indexed [row][column], rows downward,
// columns rightward, in storage of its own that is given back to the system when it goes.
#pragma once

#include <cstddef>
#include <span>

// The side of the window's grids, in cells: rows and columns 0..499. Only rows 0..NY and
// columns 0..NX are used; the rest stays 0.0.
constexpr int GridCapacity = 500;

// A square grid of `Side()` x `Side()` doubles, all 0.0 at first, one row after another:
// grid[i] is row i, and grid[i][j] its column j. The storage is mapped from the system on its
// own and unmapped when the grid goes, so that a process which creates and drops many states
// gives their memory back at once, rather than leaving it to the allocator's heap (which keeps
// freed blocks of this size until a malloc_trim); only the last few freed, 4 MB at most, are
// kept for the next grids of their size. A new mapping's pages are made resident only when first
// written, so the rows and columns a state never uses cost nothing.
class FieldGrid {
 public:
  // A grid of GridCapacity x GridCapacity, the window's.
  FieldGrid() : FieldGrid(GridCapacity) {}
  // A grid of side x side. Throws std::bad_alloc when the system gives no memory.
  explicit FieldGrid(int side);
  FieldGrid(const FieldGrid& other);
  // Takes the other's side and values, keeping its own storage when the sides are the same.
  FieldGrid& operator=(const FieldGrid& other);
  ~FieldGrid();

  std::span<double> operator[](int row) { return {values_ + RowStart(row), Width()}; }
  std::span<const double> operator[](int row) const { return {values_ + RowStart(row), Width()}; }

  // The cells in each direction; also the distance, in doubles, from a row to the next.
  int Side() const { return side_; }

  // The same side and every value equal (as doubles compare: 0.0 == -0.0, a NaN never).
  friend bool operator==(const FieldGrid& a, const FieldGrid& b);

 private:
  std::size_t Width() const { return static_cast<std::size_t>(side_); }
  std::size_t RowStart(int row) const { return static_cast<std::size_t>(row) * Width(); }
  std::size_t Bytes() const;

  int side_;
  double* values_;
};
