// A grid's storage: one anonymous mapping of its own, zero-filled by the system, unmapped when
// the grid goes.
#include "sim/field_grid.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::size_t PageRounded(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Mapped rather than allocated: glibc serves a block of a state's size from a mapping only until
// the first such block is freed, and from its heap after that, which it does not give back.
double* MapZeros(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* const mapped = ::mmap(nullptr, PageRounded(bytes), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return static_cast<double*>(mapped);
}

void Unmap(double* values, std::size_t bytes) {
  if (values != nullptr) ::munmap(values, PageRounded(bytes));
}

}  // namespace

FieldGrid::FieldGrid(int side) : side_(std::max(side, 0)), values_(MapZeros(Bytes())) {}

FieldGrid::FieldGrid(const FieldGrid& other) : FieldGrid(other.side_) {
  if (values_ != nullptr) std::memcpy(values_, other.values_, Bytes());
}

FieldGrid& FieldGrid::operator=(const FieldGrid& other) {
  if (this == &other) return *this;
  if (side_ != other.side_) {
    double* const values = MapZeros(other.Bytes());
    Unmap(values_, Bytes());
    values_ = values;
    side_ = other.side_;
  }
  if (values_ != nullptr) std::memcpy(values_, other.values_, Bytes());
  return *this;
}

FieldGrid::~FieldGrid() {
  Unmap(values_, Bytes());
}

std::size_t FieldGrid::Bytes() const {
  return Width() * Width() * sizeof(double);
}

bool operator==(const FieldGrid& a, const FieldGrid& b) {
  const std::size_t count = a.Width() * a.Width();
  return a.side_ == b.side_ && std::equal(a.values_, a.values_ + count, b.values_);
}
