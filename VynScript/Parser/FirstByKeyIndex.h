#pragma once
/// An index of items that carry their own key, where the first item filed
/// under a key stays: open addressing with linear probing, kept at most half
/// full, so that a miss, as common as a hit while names are being declared,
/// ends after a slot or two. The slot count is mask + 1, a power of two; a
/// null slot is empty, and no slots at all is an empty index.

#include <cstddef>
#include <memory>
#include <utility>

namespace VynParse {

/// The item filed under key, or null. home hashes a key; keyOf gives an
/// item's key.
template <class T, class Key, class KeyOf, class Home>
T* FindFirstByKey(const std::unique_ptr<T*[]>& slots, size_t mask, const Key& key, KeyOf keyOf, Home home) {
  if (!slots) return nullptr;
  for (size_t i = home(key) & mask;; i = (i + 1) & mask)
    if (!slots[i] || keyOf(slots[i]) == key) return slots[i];
}

/// Files item unless an item of its key is there; the first table has
/// firstCount slots (a power of two), and a table that would be more than
/// half full doubles.
template <class T, class KeyOf, class Home>
void AddFirstByKey(std::unique_ptr<T*[]>& slots, size_t& mask, size_t& filled, T* item, size_t firstCount, KeyOf keyOf,
                   Home home) {
  if (!slots || 2 * (filled + 1) > mask + 1) {
    const size_t count = slots ? 2 * (mask + 1) : firstCount;
    auto grown = std::make_unique<T*[]>(count);
    for (size_t i = 0; slots && i <= mask; ++i) {
      if (!slots[i]) continue;
      size_t j = home(keyOf(slots[i])) & (count - 1);
      while (grown[j]) j = (j + 1) & (count - 1);
      grown[j] = slots[i];
    }
    slots = std::move(grown);
    mask = count - 1;
  }
  const auto key = keyOf(item);
  size_t i = home(key) & mask;
  for (; slots[i]; i = (i + 1) & mask)
    if (keyOf(slots[i]) == key) return;
  slots[i] = item;
  ++filled;
}

}  // namespace VynParse
