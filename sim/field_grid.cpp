// A grid's storage: an anonymous mapping of its own, zero-filled, unmapped when the grid goes,
// or kept for the next grid of its size while the few kept are under a bound.
#include "sim/field_grid.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

std::size_t PageRounded(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Freed mappings kept for the next grids of their size, up to kKeptBytes in all. A process that
// makes and drops states one after another (a sweep, a loop of pickles) then reuses memory it
// already has, at the cost of clearing it, instead of faulting in every page of a new mapping
// (which took a state five to ten times as long to make); one that drops many states at once
// still gives all but these few back. Shared by every thread, so under a lock.
class SpareMappings {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

  // A kept mapping of `bytes` (page-rounded), or null.
  void* Take(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
      if (it->first != bytes) continue;
      void* const mapping = it->second;
      spare_.erase(it);
      kept_ -= bytes;
      return mapping;
    }
    return nullptr;
  }

  // Keeps the mapping if the bound allows it; false when the caller must unmap it.
  bool Keep(void* mapping, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_ + bytes > kKeptBytes) return false;
    spare_.emplace_back(bytes, mapping);
    kept_ += bytes;
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::size_t, void*>> spare_;
  std::size_t kept_ = 0;
};

// Never destroyed: a grid may go after the static objects do (a state a thread still holds at
// the process's exit).
SpareMappings& Spares() {
  static SpareMappings* const spares = new SpareMappings();
  return *spares;
}

// Mapped rather than allocated: glibc serves a block of a state's size from a mapping only until
// the first such block is freed, and from its heap after that, which it does not give back.
double* MapZeros(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const std::size_t mapped = PageRounded(bytes);
  if (void* const kept = Spares().Take(mapped)) {
    std::memset(kept, 0, mapped);
    return static_cast<double*>(kept);
  }
  void* const fresh =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (fresh == MAP_FAILED) throw std::bad_alloc();
  return static_cast<double*>(fresh);
}

void Unmap(double* values, std::size_t bytes) {
  if (values == nullptr) return;
  const std::size_t mapped = PageRounded(bytes);
  if (!Spares().Keep(values, mapped)) ::munmap(values, mapped);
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
