#pragma once
/// An allocator for the big arrays of a mesh. Most of the time spent
/// reading a large mesh goes to the first touch of fresh memory, one page
/// fault per small page; a block of several megabytes is therefore aligned
/// to and offered as huge pages, which the kernel may grant or not. Small
/// blocks come from the ordinary heap. Nothing about the values changes.
///
/// Elements are default-initialised, so resize() leaves numbers unset for
/// arrays that are overwritten anyway; assign() and the sized constructor
/// with a value fill as usual.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace AMech {

template <class T>
class LargeArrayAllocator {
 public:
  using value_type = T;

  LargeArrayAllocator() noexcept = default;
  template <class U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargeBlock) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint: refused, small pages serve as before
    return static_cast<T*>(block);
  }

  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < kLargeBlock) {
      ::operator delete(p);
    } else {
      std::free(p);
    }
  }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const LargeArrayAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr size_t kHugePage = size_t(2) << 20;
  static constexpr size_t kLargeBlock = size_t(4) << 20;
};

/// A vector whose storage comes from LargeArrayAllocator.
template <class T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

}  // namespace AMech
