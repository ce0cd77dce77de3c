#pragma once
// Global allocation functions that a test can make fail: while
// gRefuseAllocations is set on a thread, every operator new there throws
// std::bad_alloc (the nothrow forms answer null), so a test shows that a
// piece of code allocates nothing. It replaces the program's operators, so
// include it in exactly one source file of a test binary.
#include <cstdlib>
#include <new>

namespace osmira::test {
inline thread_local bool gRefuseAllocations = false;

inline void* AllocateUnlessRefused(std::size_t size) {
  if (gRefuseAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace osmira::test

void* operator new(std::size_t size) { return osmira::test::AllocateUnlessRefused(size); }
void* operator new[](std::size_t size) { return osmira::test::AllocateUnlessRefused(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return osmira::test::gRefuseAllocations ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return osmira::test::gRefuseAllocations ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (osmira::test::gRefuseAllocations) throw std::bad_alloc();
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
