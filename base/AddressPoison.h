#pragma once
/// Marks memory a container keeps for reuse as unreadable under the address
/// sanitiser, so that a read of a kept block (or past the used part of one)
/// is still reported as it would be after a free. Without the sanitiser both
/// calls are nothing.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define OSMIRA_ADDRESS_SANITISED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSMIRA_ADDRESS_SANITISED 1
#endif
#endif

#ifdef OSMIRA_ADDRESS_SANITISED
#include <sanitizer/asan_interface.h>
#endif

namespace osmira {

inline void PoisonRegion(const void* address, size_t bytes) {
#ifdef OSMIRA_ADDRESS_SANITISED
  ASAN_POISON_MEMORY_REGION(address, bytes);
#else
  (void)address, (void)bytes;
#endif
}

inline void UnpoisonRegion(const void* address, size_t bytes) {
#ifdef OSMIRA_ADDRESS_SANITISED
  ASAN_UNPOISON_MEMORY_REGION(address, bytes);
#else
  (void)address, (void)bytes;
#endif
}

}  // namespace osmira
