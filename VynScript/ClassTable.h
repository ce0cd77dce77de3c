#pragma once
/// The core class table as C++: every row of CoreClasses.def becomes a
/// forward declaration, a row trait (VynClassRow<T>: parent, kind, library,
/// flags, description) and the declaration of the class's record accessor
/// RuntimeClassOf(VynTypeTag<T>). Code that only needs records includes
/// this header; it needs no class definition.
///
/// A class with a row declares VYN_RUNTIME_CLASS(T) (or, when its record has
/// no factory, VYN_RUNTIME_CLASS_NO_FACTORY(T)) in its body and
/// VYN_IMPLEMENT_CLASS(T) (or VYN_IMPLEMENT_RUNTIME_CLASS(T)) in its .cpp;
/// see ClassRecordImpl.h. Another table (the model library's) reuses the
/// row macros below with a .def of its own.

#include <cstdint>

#include "VynScript/RuntimeClass.h"

class ACollectedStr;
class AMemberAttributes;
class VynFolder;
class VynObject;

/// The Kind column.
enum class VynClassKind { Declarable, Abstract, Internal, InternalNoFactory, BaseOnly };
/// The Library column.
enum class VynClassLibrary { NoLibrary, Script, Std, ModelLib };

/// Flags column values.
inline constexpr uint32_t kVynDeprecatedAlias = VynRuntimeClass::kFlagDeprecatedAlias;
inline constexpr uint32_t kVynDetailedMembers = VynRuntimeClass::kFlagDetailedMembers;
inline constexpr uint32_t kVynDetailedDeclaration = VynRuntimeClass::kFlagDetailedDeclaration;

/// The parent of the root class: its accessor answers none.
struct VynNoParent {
  static const VynRuntimeClass* RuntimeClass() { return nullptr; }
};

/// One row of a class table; undefined for a class without a row.
template <class T>
struct VynClassRow;

#define VYN_CLASS_FORWARD(Name, Parent, Kind, Library, Flags, Description) class Name;

#define VYN_CLASS_ROW(Name, Parent, Kind, Library, Flags, Description)    \
  template <>                                                             \
  struct VynClassRow<Name> {                                              \
    using ParentType = Parent;                                            \
    static constexpr VynClassKind kKind = VynClassKind::Kind;             \
    static constexpr VynClassLibrary kLibrary = VynClassLibrary::Library; \
    static constexpr uint32_t kFlags = Flags;                             \
    static constexpr const char* kDescription = Description;              \
  };

#define VYN_CLASS_ACCESSOR(Name, Parent, Kind, Library, Flags, Description) \
  const VynRuntimeClass* RuntimeClassOf(VynTypeTag<Name>);

#define VYN_CLASS VYN_CLASS_FORWARD
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ROW
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ACCESSOR
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS

/// In the body of a class with a row whose record has a creation factory:
/// the accessor RuntimeClass() and the factory CreateInstance. Leaves the
/// section public.
#define VYN_RUNTIME_CLASS(T)                                                               \
 public:                                                                                   \
  using VynSelf = T;                                                                       \
  static constexpr bool kVynHasFactory = true;                                             \
  /** The class's record, built on the first call. */                                      \
  static const VynRuntimeClass* RuntimeClass() { return RuntimeClassOf(VynTypeTag<T>{}); } \
  /** A new object of the class, member of owner, with its record stored. */               \
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

/// In the body of a class with a row whose record has no factory.
#define VYN_RUNTIME_CLASS_NO_FACTORY(T)               \
 public:                                              \
  using VynSelf = T;                                  \
  static constexpr bool kVynHasFactory = false;       \
  /** The class's record, built on the first call. */ \
  static const VynRuntimeClass* RuntimeClass() { return RuntimeClassOf(VynTypeTag<T>{}); }
