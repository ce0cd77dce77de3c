/*
 * Builds the records that identify script classes at run time and answers is-a, ancestry and
 * creation requests from them. Constructing a record derives its names from the implementation
 * type, enters it into the type map, walks the parent accessors to fill the ancestor table and
 * then registers its member documentation. Later queries read that table, and fall back to walking
 * the parent accessors while Depth is still -1. Creation goes through the factory pointers stored
 * in the record, where a missing factory gives null.
 */
#include "VynScript/RuntimeClass.h"

#include <cxxabi.h>

#include <boost/locale/encoding_utf.hpp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "VynScript/MemberAttributes.h"
#include "VynScript/MemberDocumentation.h"
#include "base/CollectedStr.h"
#include "base/StrUtil.h"

namespace {

// The lengths are compared first, so memcmp never reads past the shorter name and a mere prefix
// does not match.
bool NameEquals(const VynRuntimeClass* record, const ACollectedStr& name) {
  return record->ClassName.size() == name.Length() &&
         std::memcmp(record->ClassName.data(), name.CStr(), name.Length()) == 0;
}

std::string ClassNameOf(const std::type_info& type) {
  std::string name = ReadableTypeName(type);
  return StripClassPrefix(name);
}

}  // namespace

std::string& StripClassPrefix(std::string& text) {
  // compare clamps its range to the text's length, so an empty or short text simply differs.
  // "class Foo" becomes "Foo", while "classFoo" stays as it is.
  if (text.compare(0, 6, "class ") == 0) text.erase(0, 6);
  return text;
}

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so it must go back through std::free; the pointer
  // does this on the throwing path too.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  if (status != 0 || !name) throw std::runtime_error("Type name demangling failed");
  return name.get();
}

RuntimeClassTypeMap& RuntimeClassTypeMap::Instance() {
  // Built on first use, so records constructed during static initialisation find the map ready
  // whatever the order of the source files.
  static RuntimeClassTypeMap map;
  return map;
}

VynRuntimeClass::VynRuntimeClass(const std::type_info& type, int32_t kind, const void* reserved,
                                 ObjectFactoryFn declareFactory, ObjectFactoryFn createFactory,
                                 ReferenceFactoryFn referenceFactory, ParentAccessorFn parent, const char* description,
                                 uint32_t flags, const MemberDocTable& docs)
    : ClassName(ClassNameOf(type)),
      WideClassName(boost::locale::conv::utf_to_utf<char16_t>(ClassName, boost::locale::conv::skip)),
      Description(description ? description : ""),
      DeprecatedAlias((flags & kFlagDeprecatedAlias) != 0),
      Kind(kind),
      Reserved(reserved),
      DeclareFactory(declareFactory),
      CreateFactory(createFactory),
      ReferenceFactory(referenceFactory),
      ParentRuntimeClass(parent),
      DetailedMembers((flags & kFlagDetailedMembers) != 0),
      DetailedDeclaration((flags & kFlagDetailedDeclaration) != 0),
      Depth(-1),
      Ancestors{} {
  // A record whose construction fails must not stay findable by type: its
  // storage is about to be released.
  const VynRuntimeClass* previous = RuntimeClassTypeMap::Instance().Enter(std::type_index(type), this);
  try {
    BuildAncestorTable();
    RegisterMemberDocumentation(this, docs);
  } catch (...) {
    // If the type's earlier entry was this same address, putting it back would leave the map
    // pointing at the failed record, so the entry is erased instead.
    RuntimeClassTypeMap::Instance().Restore(std::type_index(type), previous == this ? nullptr : previous);
    throw;
  }
}

void VynRuntimeClass::BuildAncestorTable() {
  // Collect the chain upwards first, so that a chain too long for the table
  // (or a cycle among parent accessors) is refused before anything is written.
  const VynRuntimeClass* chain[kAncestorCapacity];
  int count = 0;
  for (const VynRuntimeClass* r = this; r; r = r->ParentRuntimeClass()) {
    // Tested before the write: 64 classes fit, giving a Depth of 63, and a 65th throws. A cycle
    // never reaches a null parent, so it ends here too.
    if (count == kAncestorCapacity) {
      throw std::runtime_error(
          StrUtil::Format("Class %s: its class chain holds more than %d classes, more than the ancestor table can hold",
                          ClassName.c_str(), kAncestorCapacity));
    }
    chain[count++] = r;
  }
  Depth = count - 1;
  // The chain runs from this class up to the root and is stored reversed. For C deriving from B
  // deriving from A, count is 3 and Depth 2, so C lands in entry 2 and A in entry 0.
  for (int i = 0; i < count; ++i) Ancestors[Depth - i] = chain[i];
  for (int i = count; i < kAncestorCapacity; ++i) Ancestors[i] = nullptr;
}

bool VynRuntimeClass::IsKindOfByWalk(const VynRuntimeClass* base) const {
  // Only while a table is missing: a record under construction.
  for (const VynRuntimeClass* r = this; r; r = r->ParentRuntimeClass())
    if (r == base) return true;
  return false;
}

bool VynRuntimeClass::IsKindOfName(const ACollectedStr& name) const {
  if (Depth >= 0) {
    for (int i = 0; i <= Depth; ++i)
      if (NameEquals(Ancestors[i], name)) return true;
    return false;
  }
  for (const VynRuntimeClass* r = this; r; r = r->ParentRuntimeClass())
    if (NameEquals(r, name)) return true;
  return false;
}

std::vector<const VynRuntimeClass*> VynRuntimeClass::GetAncestry() const {
  if (Depth >= 0) return {Ancestors, Ancestors + Depth + 1};
  std::vector<const VynRuntimeClass*> chain;
  // Inserting at the front turns the upward walk into the same root-first order that the table
  // gives.
  for (const VynRuntimeClass* r = this; r; r = r->ParentRuntimeClass()) chain.insert(chain.begin(), r);
  return chain;
}

VynObject* VynRuntimeClass::CreateDeclared(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) const {
  return DeclareFactory ? DeclareFactory(owner, name, std::move(attributes)) : nullptr;
}

VynObject* VynRuntimeClass::CreateObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) const {
  // The declaration factory wins when both are set; attributes are moved in one branch only, since
  // each branch returns.
  if (DeclareFactory) return DeclareFactory(owner, name, std::move(attributes));
  if (CreateFactory) return CreateFactory(owner, name, std::move(attributes));
  return nullptr;
}

VynRefObject* VynRuntimeClass::CreateReference(VynFolder* owner, ACollectedStr name,
                                               AMemberAttributes attributes) const {
  // Passing this record as the target lets one factory function serve several classes.
  return ReferenceFactory ? ReferenceFactory(owner, name, std::move(attributes), this) : nullptr;
}
