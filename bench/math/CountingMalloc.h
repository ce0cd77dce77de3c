#pragma once
// A counting malloc for the benchmark programs: every allocation of the
// process (operator new, the aligned matrix blocks, CHOLMOD and OpenBLAS
// alike) adds one to gAllocations, and every block adds its usable size to
// gLive while it lives; gPeak keeps the highest gLive since it was last set.
// It replaces the C library's entry points, so include it in exactly one
// source file of a program.
#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace osmira::bench {
inline std::atomic<long> gAllocations{0};
// Live and peak heap bytes of the process, by the allocator's usable sizes.
inline std::atomic<long long> gLive{0};
inline std::atomic<long long> gPeak{0};
}  // namespace osmira::bench

namespace {

void* Added(void* block) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (!block) return block;
  const auto size = static_cast<long long>(malloc_usable_size(block));
  const long long live = osmira::bench::gLive.fetch_add(size, std::memory_order_relaxed) + size;
  long long peak = osmira::bench::gPeak.load(std::memory_order_relaxed);
  while (live > peak && !osmira::bench::gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return block;
}

void Removed(void* block) {
  if (block)
    osmira::bench::gLive.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(size_t size) { return Added(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Added(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) {
  const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the block where it was, and counts as no block.
  if (moved || size == 0) {
    osmira::bench::gLive.fetch_sub(before, std::memory_order_relaxed);
    Added(moved);
  } else {
    osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  return moved;
}
void free(void* block) {
  Removed(block);
  __libc_free(block);
}
void* aligned_alloc(size_t alignment, size_t size) { return Added(__libc_memalign(alignment, size)); }
void* memalign(size_t alignment, size_t size) { return Added(__libc_memalign(alignment, size)); }
int posix_memalign(void** block, size_t alignment, size_t size) {
  *block = Added(__libc_memalign(alignment, size));
  return *block ? 0 : 12;
}
}
