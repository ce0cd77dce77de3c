#include "VynScript/MemberCreation.h"

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynFolder.h"
#include "base/CollectedStr.h"

namespace {

template <class T>
T* NewMember(const AMemberDeclaration& declaration) {
  // Constructing registers the member with its owner; a constructor that
  // throws has removed it again before the storage is released.
  T* member = new T(declaration.owner, ACollectedStr(declaration.name), MakeMemberAttributes(declaration));
  // Class tests on the member then need no look-up in the type map.
  member->SetRuntimeClass(T::RuntimeClass());
  return member;
}

}  // namespace

AMemberAttributes MakeMemberAttributes(const AMemberDeclaration& declaration) {
  return AMemberAttributes(declaration.initialisation, declaration.evalMoment,
                           declaration.appearance.value_or(AMemberAttributes::Normal));
}

VynFolder* NewFolderMember(const AMemberDeclaration& d) { return NewMember<VynFolder>(d); }
VynStringVar* NewStringVarMember(const AMemberDeclaration& d) { return NewMember<VynStringVar>(d); }
VynIntVar* NewIntVarMember(const AMemberDeclaration& d) { return NewMember<VynIntVar>(d); }
VynFloatVar* NewFloatVarMember(const AMemberDeclaration& d) { return NewMember<VynFloatVar>(d); }
VynVar* NewVarMember(const AMemberDeclaration& d) { return NewMember<VynVar>(d); }
VynVector* NewVectorMember(const AMemberDeclaration& d) { return NewMember<VynVector>(d); }
VynRGB* NewRGBMember(const AMemberDeclaration& d) { return NewMember<VynRGB>(d); }
VynStyleDrawLineCap* NewStyleDrawLineCapMember(const AMemberDeclaration& d) {
  return NewMember<VynStyleDrawLineCap>(d);
}
VynSwitchVar* NewSwitchVarMember(const AMemberDeclaration& d) { return NewMember<VynSwitchVar>(d); }
VynFileVar* NewFileVarMember(const AMemberDeclaration& d) { return NewMember<VynFileVar>(d); }
VynObjectPtrArray* NewObjectPtrArrayMember(const AMemberDeclaration& d) { return NewMember<VynObjectPtrArray>(d); }
