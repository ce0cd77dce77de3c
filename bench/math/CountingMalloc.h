#pragma once
// A counting malloc for the benchmark programs: every allocation of the
// process (operator new, the aligned matrix blocks, CHOLMOD and OpenBLAS
// alike) adds one to gAllocations. It replaces the C library's entry
// points, so include it in exactly one source file of a program.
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
}  // namespace osmira::bench

extern "C" {
void* malloc(size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
void* aligned_alloc(size_t alignment, size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
  osmira::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : 12;
}
}
