#pragma once
/// Every folder's member-list changes counted together: while the count
/// stands still no folder's members changed, which an object that keeps a
/// copy of its member list learns without reading its own folder's counter
/// (a cache line a sweep otherwise has no use for).

#include <cstdint>

namespace folderchanges {

namespace detail {
/// Advanced (wrapping) by VynFolder::MarkChanged.
extern uint32_t anyFolderChanges;
}  // namespace detail

inline uint32_t Count() { return detail::anyFolderChanges; }

}  // namespace folderchanges
