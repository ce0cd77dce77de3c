#include "tests/support/LargestAllocation.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The compiler's runtime has the call but ships no header declaring it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define OSMIRA_ALLOCATION_HOOKS 1
#endif

namespace osmira::test {

namespace {

std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};

#if defined(OSMIRA_ALLOCATION_HOOKS)
void OnMalloc(const volatile void*, size_t size) {
  if (!recording.load(std::memory_order_relaxed)) return;
  size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
void OnFree(const volatile void*) {}

// The sanitiser takes a few hook pairs and never lets one go: installed once.
bool Installed() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return installed;
}
#else
bool Installed() { return false; }
#endif

}  // namespace

LargestAllocation::LargestAllocation() {
  Installed();
  largest.store(0);
  recording.store(true);
}

LargestAllocation::~LargestAllocation() { recording.store(false); }

size_t LargestAllocation::Bytes() const { return largest.load(); }

bool LargestAllocation::Available() { return Installed(); }

}  // namespace osmira::test
