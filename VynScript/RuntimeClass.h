#pragma once
/// The run-time identity of script classes: one static record per class with
/// its name, kind, factories, parent and ancestor table, and the process-wide
/// map from implementation type to record. An is-a test is one look-up in the
/// ancestor table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class ACollectedStr;
class AMemberAttributes;
class ARuntimeClassEx;
class VynFolder;
class VynObject;
class VynRefObject;
struct MemberDocTable;

/// An empty value that selects a class in overloads and generic constructors.
template <class T>
struct VynTypeTag {};

/// The record of one script class. Built once, in place, by the class's
/// accessor; never copied or moved; everything else holds it by address.
/// Fields are read directly.
struct VynRuntimeClass {
  /// Declaration and creation factory: a new object of the class, record stored.
  using ObjectFactoryFn = VynObject* (*)(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  /// Reference factory: a new reference whose declared class is target.
  using ReferenceFactoryFn = VynRefObject* (*)(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                               const VynRuntimeClass* target);
  /// The parent's record, or null for the root class.
  using ParentAccessorFn = const VynRuntimeClass* (*)();

  static constexpr int kAncestorCapacity = 64;
  /// Values of Kind.
  static constexpr int32_t kAbstract = 0;
  static constexpr int32_t kDeclarable = 1;
  static constexpr int32_t kInternal = 2;
  static constexpr int32_t kBaseOnly = -1;
  /// Bits of the flags argument of the constructor.
  static constexpr uint32_t kFlagDeprecatedAlias = 1;
  static constexpr uint32_t kFlagDetailedMembers = 2;
  static constexpr uint32_t kFlagDetailedDeclaration = 4;

  /// The readable name of the implementation type, without a leading "class ".
  std::string ClassName;
  std::u16string WideClassName;
  std::string Description;
  /// Set for a class that only renames the class it derives from.
  bool DeprecatedAlias;
  int32_t Kind;
  /// Extension of the class definition; no class has one yet.
  const ARuntimeClassEx* ClassEx = nullptr;
  const void* Reserved;
  ObjectFactoryFn DeclareFactory;
  ObjectFactoryFn CreateFactory;
  ReferenceFactoryFn ReferenceFactory;
  ParentAccessorFn ParentRuntimeClass;
  /// Objects declared inside an object of this class appear Detailed.
  bool DetailedMembers;
  /// Objects of this class that a model declares appear Detailed.
  bool DetailedDeclaration;
  /// -1 until the ancestor table is built, then the number of proper ancestors.
  int32_t Depth;
  /// Root first; entry Depth is this record; every later entry is null.
  const VynRuntimeClass* Ancestors[kAncestorCapacity];

  /// Builds the record of class T: enters it into the type map, builds its
  /// ancestors' records and its ancestor table, and registers docs as its
  /// member documentation. Throws std::runtime_error when T's name cannot be
  /// read or its class chain does not fit the ancestor table.
  template <class T>
  VynRuntimeClass(VynTypeTag<T>, int32_t kind, const void* reserved, ObjectFactoryFn declareFactory,
                  ObjectFactoryFn createFactory, ReferenceFactoryFn referenceFactory, ParentAccessorFn parent,
                  const char* description, uint32_t flags, const MemberDocTable& docs)
      : VynRuntimeClass(typeid(T), kind, reserved, declareFactory, createFactory, referenceFactory, parent, description,
                        flags, docs) {}

  VynRuntimeClass(const VynRuntimeClass&) = delete;
  VynRuntimeClass& operator=(const VynRuntimeClass&) = delete;

  /// True when this class is base's class or derives from it. Once both
  /// tables exist this is one load and one compare: the entries past this
  /// record's depth are null, so a deeper base answers false without a bound check.
  bool IsKindOf(const VynRuntimeClass* base) const {
    if (Depth >= 0 && base->Depth >= 0) [[likely]]
      return Ancestors[base->Depth] == base;
    return IsKindOfByWalk(base);
  }
  /// True when this class or an ancestor is named exactly name (bytes, case-sensitive).
  bool IsKindOfName(const ACollectedStr& name) const;
  /// The ancestors root first, then this record.
  std::vector<const VynRuntimeClass*> GetAncestry() const;
  /// Sets Depth and fills Ancestors by calling the parent accessors up to the
  /// root. Throws std::runtime_error, leaving both untouched, for a chain of
  /// more classes than the table holds (a cycle included).
  void BuildAncestorTable();

  /// The object the declaration factory makes, or null without one.
  VynObject* CreateDeclared(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) const;
  /// The declaration factory's object, else the creation factory's, else null.
  VynObject* CreateObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) const;
  /// A reference typed by this class, or null when the class takes no references.
  VynRefObject* CreateReference(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) const;

 private:
  VynRuntimeClass(const std::type_info& type, int32_t kind, const void* reserved, ObjectFactoryFn declareFactory,
                  ObjectFactoryFn createFactory, ReferenceFactoryFn referenceFactory, ParentAccessorFn parent,
                  const char* description, uint32_t flags, const MemberDocTable& docs);
  bool IsKindOfByWalk(const VynRuntimeClass* base) const;
};

/// The process-wide map from implementation type to record. A record entered
/// for a type that already has one replaces it. Filled at start-up, read later;
/// no lock.
class RuntimeClassTypeMap {
 public:
  static RuntimeClassTypeMap& Instance();

  /// Enters the record; returns the record the type had before, or null.
  const VynRuntimeClass* Enter(std::type_index type, const VynRuntimeClass* record) {
    const VynRuntimeClass*& slot = map_[type];
    const VynRuntimeClass* previous = slot;
    slot = record;
    return previous;
  }
  /// Puts back what Enter replaced (null: no entry).
  void Restore(std::type_index type, const VynRuntimeClass* previous) {
    if (previous)
      map_[type] = previous;
    else
      map_.erase(type);
  }
  /// The record of the type, or null.
  const VynRuntimeClass* Find(std::type_index type) const {
    auto it = map_.find(type);
    return it == map_.end() ? nullptr : it->second;
  }
  size_t Size() const { return map_.size(); }

 private:
  RuntimeClassTypeMap() = default;
  std::unordered_map<std::type_index, const VynRuntimeClass*> map_;
};

/// Removes a leading "class " in place and returns the text.
std::string& StripClassPrefix(std::string& text);
/// The demangled name of a type as the compiler spells it. Throws
/// std::runtime_error("Type name demangling failed") when it cannot be read.
std::string ReadableTypeName(const std::type_info& type);
