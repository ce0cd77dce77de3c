#pragma once
/// The functions with which class constructors create the members that live
/// as objects of their own: each builds the member inside its owner folder
/// (its last member from then on, owned and deleted by the folder), stores
/// the class's record in it and returns it. The creating class keeps only a
/// plain pointer.

#include <cstdint>
#include <optional>

#include "VynScript/MemberAttributes.h"

class VynFileVar;
class VynFloatVar;
class VynFolder;
class VynIntVar;
class VynObjectPtrArray;
class VynRGB;
class VynStringVar;
class VynStyleDrawLineCap;
class VynSwitchVar;
class VynVar;
class VynVector;

/// A member a class creates in code.
struct AMemberDeclaration {
  VynFolder* owner;
  const char* name;
  /// An AMemberAttributes::TInitialisation.
  int32_t initialisation;
  /// A TEvaluationMoment.
  int32_t evalMoment;
  /// An AMemberAttributes::TObjectAppearanceState; Normal when absent.
  std::optional<int32_t> appearance = std::nullopt;
};

/// The attributes of the declared member: its rule, moment and appearance,
/// and an empty note.
AMemberAttributes MakeMemberAttributes(const AMemberDeclaration& declaration);

VynFolder* NewFolderMember(const AMemberDeclaration& declaration);
VynStringVar* NewStringVarMember(const AMemberDeclaration& declaration);
VynIntVar* NewIntVarMember(const AMemberDeclaration& declaration);
VynFloatVar* NewFloatVarMember(const AMemberDeclaration& declaration);
VynVar* NewVarMember(const AMemberDeclaration& declaration);
/// A float vector of open length.
VynVector* NewVectorMember(const AMemberDeclaration& declaration);
VynRGB* NewRGBMember(const AMemberDeclaration& declaration);
VynStyleDrawLineCap* NewStyleDrawLineCapMember(const AMemberDeclaration& declaration);
VynSwitchVar* NewSwitchVarMember(const AMemberDeclaration& declaration);
VynFileVar* NewFileVarMember(const AMemberDeclaration& declaration);
/// An array of object pointers of open length.
VynObjectPtrArray* NewObjectPtrArrayMember(const AMemberDeclaration& declaration);
