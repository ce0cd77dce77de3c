#pragma once
/// ObjectCast<T>(object): dynamic_cast<T*>(object) for script objects, at the
/// cost of a table look-up once a class has been seen.
///
/// The class tree of the script objects is deep, and each dynamic_cast walks
/// it comparing the classes' names: some 700 instructions a cast, and the
/// walks of a load and of a step cast every member they visit. Within one
/// most-derived class the answer never changes (the T part of an object
/// lies at the same distance from its VynObject part in every object of
/// that class), so it is kept per class: the first cast of a class asks
/// dynamic_cast, the later ones read the kept answer. Folders carry their
/// own mark and are answered from it.
///
/// T must derive from VynObject (a downcast); the object may be null. The
/// tables are per thread, so the casts need no lock.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "VynScript/VynFolder.h"
#include "VynScript/VynObject.h"

namespace vyncast {

/// The kept answer for one most-derived class.
struct AEntry {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;  ///< from the VynObject part to the T part
  bool isT = false;
};

/// Open addressing over the addresses of the classes' type records, kept at
/// most half full: a model meets several hundred classes (the function
/// library alone), and a table that dropped answers would ask again in
/// every walk. It grows only when a class is met for the first time. Plain
/// data, so that reaching a thread's table costs no initialisation check;
/// the blocks belong to the thread's ABlocks.
struct ATable {
  AEntry* entries;
  size_t mask;
  size_t used;
};

/// Frees a thread's table blocks when the thread ends.
struct ABlocks {
  std::vector<std::unique_ptr<AEntry[]>> blocks;
};

inline ABlocks& ThreadBlocks() {
  static thread_local ABlocks blocks;
  return blocks;
}

inline size_t Slot(const std::type_info* type, size_t mask) {
  const auto address = reinterpret_cast<std::uintptr_t>(type);
  return static_cast<size_t>((address >> 3) ^ (address >> 11) ^ (address >> 19)) & mask;
}

/// A table of twice the slots (1024 at first), the old entries moved in.
inline void Grow(ATable& table) {
  const size_t size = table.entries ? (table.mask + 1) * 2 : 1024;
  auto block = std::make_unique<AEntry[]>(size);
  const size_t mask = size - 1;
  for (size_t k = 0; table.entries && k <= table.mask; ++k) {
    const AEntry& entry = table.entries[k];
    if (entry.type == nullptr) continue;
    size_t i = Slot(entry.type, mask);
    while (block[i].type != nullptr) i = (i + 1) & mask;
    block[i] = entry;
  }
  table.entries = block.get();
  table.mask = mask;
  ThreadBlocks().blocks.push_back(std::move(block));
}

template <class T>
ATable& Table() {
  static thread_local ATable table{nullptr, 0, 0};
  if (table.entries == nullptr) [[unlikely]]
    Grow(table);
  return table;
}

template <class T>
T* Cast(VynObject* object) {
  const std::type_info* type = &typeid(*object);
  ATable& table = Table<T>();
  const size_t mask = table.mask;
  size_t i = Slot(type, mask);
  while (table.entries[i].type != nullptr) {
    const AEntry& entry = table.entries[i];
    if (entry.type == type) {
      T* cast = entry.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(object) + entry.offset) : nullptr;
      assert(cast == dynamic_cast<T*>(object));
      return cast;
    }
    i = (i + 1) & mask;
  }
  T* cast = dynamic_cast<T*>(object);
  AEntry& entry = table.entries[i];
  entry.type = type;
  entry.isT = cast != nullptr;
  entry.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : 0;
  if (++table.used * 2 > table.mask + 1) Grow(table);
  return cast;
}

}  // namespace vyncast

template <class T, class From>
T* ObjectCast(From* object) {
  static_assert(std::is_base_of_v<VynObject, std::remove_cv_t<From>>, "ObjectCast starts from a script object");
  static_assert(std::is_base_of_v<VynObject, std::remove_cv_t<T>>, "ObjectCast casts down to a script object");
  using Target = std::remove_cv_t<T>;
  if (object == nullptr) return nullptr;
  auto* base = const_cast<VynObject*>(static_cast<const VynObject*>(object));
  if constexpr (std::is_same_v<Target, VynFolder>) {
    T* cast = base->IsFolder() ? static_cast<T*>(static_cast<VynFolder*>(base)) : nullptr;
    assert(cast == dynamic_cast<T*>(object));
    return cast;
  } else {
    return vyncast::Cast<Target>(base);
  }
}
