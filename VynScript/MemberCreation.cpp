#include "VynScript/MemberCreation.h"

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynFolder.h"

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
VynIntArray* NewIntArrayMember(const AMemberDeclaration& d) { return NewMember<VynIntArray>(d); }
VynSwitchVar* NewSwitchVarMember(const AMemberDeclaration& d) { return NewMember<VynSwitchVar>(d); }
VynFileVar* NewFileVarMember(const AMemberDeclaration& d) { return NewMember<VynFileVar>(d); }
VynObjectPtrArray* NewObjectPtrArrayMember(const AMemberDeclaration& d) { return NewMember<VynObjectPtrArray>(d); }
