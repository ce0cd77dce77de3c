#pragma once
/// The functions with which class constructors create the members that live
/// as objects of their own: each builds the member inside its owner folder
/// (its last member from then on, owned and deleted by the folder), stores
/// the class's record in it and returns it. The creating class keeps only a
/// plain pointer.

#include <cstdint>
#include <optional>
#include <utility>

#include "VynScript/MemberAttributes.h"
#include "base/CollectedStr.h"

class VynFileVar;
class VynFloatVar;
class VynFolder;
class VynIntArray;
class VynIntVar;
class VynObjectPtrArray;
class VynStringVar;
class VynSwitchVar;
class VynVar;
class VynVector;

/// A member a class creates in code.
struct AMemberDeclaration {
  VynFolder* owner;
  const char* name;
  TInitialisation initialisation;
  TEvaluationMoment evalMoment;
  /// Normal when absent.
  std::optional<TObjectAppearanceState> appearance = std::nullopt;
};

/// The attributes of the declared member: its rule, moment and appearance,
/// and an empty note.
AMemberAttributes MakeMemberAttributes(const AMemberDeclaration& declaration);

/// Creates a member of class T named name as the last member of owner and
/// stores T's record in it. Arguments after the attributes go to T's
/// constructor as they are (a dimension list, a state value...). The caller
/// includes the header that defines T.
template <class T, class... Extra>
T* NewMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, Extra&&... extra) {
  // Constructing registers the member with its owner; a constructor that
  // throws has removed it again before the storage is released.
  T* member = new T(owner, name, std::move(attributes), std::forward<Extra>(extra)...);
  // Class tests on the member then need no look-up in the type map.
  member->SetRuntimeClass(T::RuntimeClass());
  return member;
}

/// The declared member, of class T.
template <class T>
T* NewMember(const AMemberDeclaration& declaration) {
  return NewMember<T>(declaration.owner, ACollectedStr(declaration.name), MakeMemberAttributes(declaration));
}

// The members of the common classes, for code that does not include their
// headers (those of the standard library's: VynStd/StdMemberCreation.h).

VynFolder* NewFolderMember(const AMemberDeclaration& declaration);
VynStringVar* NewStringVarMember(const AMemberDeclaration& declaration);
VynIntVar* NewIntVarMember(const AMemberDeclaration& declaration);
VynFloatVar* NewFloatVarMember(const AMemberDeclaration& declaration);
VynVar* NewVarMember(const AMemberDeclaration& declaration);
/// A float vector of open length.
VynVector* NewVectorMember(const AMemberDeclaration& declaration);
/// An integer vector of open length.
VynIntArray* NewIntArrayMember(const AMemberDeclaration& declaration);
VynSwitchVar* NewSwitchVarMember(const AMemberDeclaration& declaration);
VynFileVar* NewFileVarMember(const AMemberDeclaration& declaration);
/// An array of object pointers of open length.
VynObjectPtrArray* NewObjectPtrArrayMember(const AMemberDeclaration& declaration);
