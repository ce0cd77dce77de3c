#pragma once
/// Every folder's member-list changes counted together: while the count
/// stands still no folder's members changed, which an object that keeps a
/// copy of its member list learns without reading its own folder's counter
/// (a cache line a sweep otherwise has no use for).

#include <cstdint>

namespace folderchanges {

namespace detail {
/// Advanced by VynFolder::MarkChanged up to kTop, where it stays.
extern uint32_t anyFolderChanges;
}  // namespace detail

/// The count stops here instead of wrapping: a count come round to an old
/// value would pass a member list kept from before as current. From the top
/// on no kept count equals it (Stamp keeps one below), so every object asks
/// its own folder's counter again.
inline constexpr uint32_t kTop = UINT32_MAX;

inline uint32_t Count() { return detail::anyFolderChanges; }
/// The count an object keeps to compare with Count later: never the top.
inline uint32_t Stamp() {
  const uint32_t count = Count();
  return count == kTop ? kTop - 1 : count;
}

}  // namespace folderchanges
