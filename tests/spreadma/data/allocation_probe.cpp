// Counts the bytes the test program holds from operator new, so that a test can bound the
// memory an operation needs at its peak.
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The probe's counters: process-wide by nature, since operator new is.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t now = held.fetch_add(size) + size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block + kHeader;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  held.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

namespace allocation_probe {

void ResetPeak() {
  peak.store(held.load());
}
std::size_t Held() {
  return held.load();
}
std::size_t Peak() {
  return peak.load();
}

}  // namespace allocation_probe

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
