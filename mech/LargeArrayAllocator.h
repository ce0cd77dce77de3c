#pragma once
/// An allocator for the big arrays of a mesh. Most of the time spent
/// reading a large mesh goes to the first touch of fresh memory, one page
/// fault per small page; a block of several megabytes is therefore aligned
/// to and offered as huge pages, which the kernel may grant or not. Small
/// blocks come from the ordinary heap. Nothing about the values changes.
///
/// A freed block of a quarter megabyte or more is kept for the next one of
/// about its size (a mesh loaded again, or the next bone), already touched,
/// up to a bounded total; what lies beyond the bound goes back to the system.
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

namespace detail {
/// The kept large blocks, shared by all element types; safe for concurrent use.
struct LargeBlockCache {
  /// A kept block of at least bytes and at most twice as many, or null.
  static void* Take(size_t bytes) noexcept;
  /// Keeps a block of bytes, giving back the oldest kept ones beyond the
  /// bound; a block larger than the bound itself is freed at once.
  static void Keep(void* block, size_t bytes) noexcept;
  /// The bytes kept now.
  static size_t KeptBytes() noexcept;
  /// Gives every kept block back.
  static void Release() noexcept;
  static constexpr size_t kLimit = size_t(256) << 20;
};
}  // namespace detail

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
    if (bytes < kKeptBlock) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = Rounded(bytes);
    if (void* kept = detail::LargeBlockCache::Take(rounded)) return static_cast<T*>(kept);
    if (rounded < kLargeBlock) {
      void* block = std::malloc(rounded);
      if (!block) throw std::bad_alloc();
      return static_cast<T*>(block);
    }
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint: refused, small pages serve as before
    return static_cast<T*>(block);
  }

  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < kKeptBlock) {
      ::operator delete(p);
    } else {
      detail::LargeBlockCache::Keep(p, Rounded(n * sizeof(T)));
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
  /// Whole huge pages for a huge-page block, else whole 64 KiB, so that
  /// arrays of one mesh size fit each other's kept blocks.
  static size_t Rounded(size_t bytes) {
    const size_t unit = bytes < kLargeBlock ? kKeptUnit : kHugePage;
    return (bytes + unit - 1) / unit * unit;
  }
  static constexpr size_t kHugePage = size_t(2) << 20;
  static constexpr size_t kLargeBlock = size_t(4) << 20;
  // Below this the heap's own reuse serves; above it glibc maps fresh
  // pages for each block, whose first touch costs more than the work done.
  static constexpr size_t kKeptBlock = size_t(256) << 10;
  static constexpr size_t kKeptUnit = size_t(64) << 10;
};

/// A vector whose storage comes from LargeArrayAllocator.
template <class T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

}  // namespace AMech
