#pragma once
// The live and peak heap bytes of a benchmark program: every block of the
// process (operator new, the sparse libraries, the C library) adds its
// usable size to gLive while it lives, and gPeak keeps the highest gLive
// since it was last set. It replaces the C library's entry points, so
// include it in exactly one source file of a program.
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
// Live and peak heap bytes of the process, by the allocator's usable sizes.
inline std::atomic<long long> gLive{0};
inline std::atomic<long long> gPeak{0};
}  // namespace osmira::bench

namespace {
using osmira::bench::gLive;
using osmira::bench::gPeak;

void Added(void* block) {
  if (!block) return;
  const long long live = gLive.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                         static_cast<long long>(malloc_usable_size(block));
  long long peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
}
void Removed(void* block) {
  if (block) gLive.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Added(block);
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Added(block);
  return block;
}
void* realloc(void* block, size_t size) {
  Removed(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the block where it was.
  Added(moved ? moved : (size ? block : nullptr));
  return moved;
}
void free(void* block) {
  Removed(block);
  __libc_free(block);
}
void* aligned_alloc(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Added(block);
  return block;
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Added(block);
  return block;
}
int posix_memalign(void** block, size_t alignment, size_t size) {
  *block = __libc_memalign(alignment, size);
  Added(*block);
  return *block ? 0 : 12;
}
}
