#pragma once
/// Definitions of a class's record accessor and factory from its table row,
/// for the .cpp of each class with a row:
///
///   VYN_IMPLEMENT_CLASS(T)           accessor and default factory
///   VYN_IMPLEMENT_RUNTIME_CLASS(T)   accessor only: for classes without a
///                                    factory, and for classes that write
///                                    their own CreateInstance
///
/// The record takes kind, factories, parent accessor, description and flags
/// from the row, and its member documentation from VynMemberDocs<T>. The
/// accessor checks at compile time that T declares its own VYN_RUNTIME_CLASS
/// form, that the form matches the row's kind and that T derives from the
/// row's parent.

#include <type_traits>
#include <utility>

#include "VynScript/ClassTable.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocTables.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynRefObject.h"
#include "base/CollectedStr.h"

namespace vyn_detail {

constexpr int32_t RecordKind(VynClassKind kind) {
  switch (kind) {
    case VynClassKind::Declarable:
      return VynRuntimeClass::kDeclarable;
    case VynClassKind::Abstract:
      return VynRuntimeClass::kAbstract;
    case VynClassKind::Internal:
    case VynClassKind::InternalNoFactory:
      return VynRuntimeClass::kInternal;
    case VynClassKind::BaseOnly:
      break;
  }
  return VynRuntimeClass::kBaseOnly;
}

constexpr bool HasCreationFactory(VynClassKind kind) {
  return kind == VynClassKind::Declarable || kind == VynClassKind::Abstract || kind == VynClassKind::Internal;
}

/// The record of class T, built from its row.
template <class T>
struct RecordOf {
  using Row = VynClassRow<T>;
  static_assert(std::is_same_v<typename T::VynSelf, T>,
                "the class must declare VYN_RUNTIME_CLASS or VYN_RUNTIME_CLASS_NO_FACTORY itself");
  static_assert(T::kVynHasFactory == HasCreationFactory(Row::kKind),
                "VYN_RUNTIME_CLASS is for rows with a factory, VYN_RUNTIME_CLASS_NO_FACTORY for rows without");
  static_assert(std::is_same_v<typename Row::ParentType, VynNoParent> ||
                    (std::is_base_of_v<typename Row::ParentType, T> && !std::is_same_v<typename Row::ParentType, T>),
                "the class must derive from the parent its row names");

  static VynRuntimeClass::ObjectFactoryFn CreateFactory() {
    if constexpr (HasCreationFactory(Row::kKind))
      return &T::CreateInstance;
    else
      return nullptr;
  }

  static const VynRuntimeClass& Get() {
    constexpr VynClassKind kind = Row::kKind;
    static const VynRuntimeClass record(
        VynTypeTag<T>{}, RecordKind(kind), nullptr, kind == VynClassKind::Declarable ? CreateFactory() : nullptr,
        CreateFactory(),
        kind == VynClassKind::Declarable || kind == VynClassKind::Abstract ? &VynRefObject::CreateForClass : nullptr,
        &Row::ParentType::RuntimeClass, Row::kDescription, Row::kFlags, VynMemberDocs<T>::Get());
    return record;
  }
};

/// The default factory: constructs T from (owner, name, attributes) and
/// stores its record (T's own: the accessor check above guarantees it).
template <class T>
VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<T>(owner, name, std::move(attributes));
}

}  // namespace vyn_detail

#define VYN_IMPLEMENT_RUNTIME_CLASS(T) \
  const VynRuntimeClass* RuntimeClassOf(VynTypeTag<T>) { return &vyn_detail::RecordOf<T>::Get(); }

#define VYN_IMPLEMENT_CLASS(T)                                                                       \
  VYN_IMPLEMENT_RUNTIME_CLASS(T)                                                                     \
  VynObject* T::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) { \
    return vyn_detail::CreateInstance<T>(owner, name, std::move(attributes));                        \
  }
