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
/// dynamic_cast, the later ones read the kept answer. Folders and values
/// carry their own marks and are answered from them.
///
/// T must derive from VynObject (a downcast); the object may be null. The
/// tables are per thread, so the casts need no lock.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "VynScript/VynFolder.h"
#include "VynScript/VynObject.h"

namespace vyncast {

/// The kept answer for one most-derived class.
struct AEntry {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;  ///< from the VynObject part to the T part
  bool isT = false;
};

/// Direct-mapped by the address of the class's type record; a class that
/// meets another in its slot is asked again, never answered wrongly.
template <class T>
AEntry* Table() {
  static thread_local AEntry entries[64];
  return entries;
}

template <class T>
T* Cast(VynObject* object) {
  const std::type_info* type = &typeid(*object);
  AEntry& entry = Table<T>()[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
  if (entry.type != type) {
    T* cast = dynamic_cast<T*>(object);
    entry.type = type;
    entry.isT = cast != nullptr;
    entry.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : 0;
    return cast;
  }
  T* cast = entry.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(object) + entry.offset) : nullptr;
  assert(cast == dynamic_cast<T*>(object));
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
