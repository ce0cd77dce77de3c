/*
 * Expands the rows of FnBuiltIns.def under different macro definitions: into the registration
 * functions, the calls to them, the enumeration constants and the start-up functions. Function
 * objects go through CreateOnce, which ties each to a static slot, while constants are looked up
 * by name in the folder.
 */
#include "VynStd/FnRegistration.h"

#include "VynScript/EnumValue.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynStd/FnArrCat.h"
#include "VynStd/FnArrDesignVar.h"
#include "VynStd/FnArrMatrix.h"
#include "VynStd/FnArrRange.h"
#include "VynStd/FnArrRepMat.h"
#include "VynStd/FnArrReshape.h"
#include "VynStd/FnArrSmooth.h"
#include "VynStd/FnAssert.h"
#include "VynStd/FnCompare.h"
#include "VynStd/FnElem.h"
#include "VynStd/FnElemPair.h"
#include "VynStd/FnFile.h"
#include "VynStd/FnIf.h"
#include "VynStd/FnIntrospection.h"
#include "VynStd/FnLinAlg.h"
#include "VynStd/FnLink.h"
#include "VynStd/FnLogical.h"
#include "VynStd/FnObjSearch.h"
#include "VynStd/FnObjSort.h"
#include "VynStd/FnObjValue.h"
#include "VynStd/FnRot.h"
#include "VynStd/FnSet.h"
#include "VynStd/FnString.h"
#include "VynStd/FnVec.h"

namespace {

// Creates the object of class T under name in the global folder once; the
// object clears slot when it is destroyed.
template <class T>
VynFunction* CreateOnce(VynFunction*& slot, VynFolder* global, const char* name) {
  // A filled slot is answered before the folder matters. With an empty slot and no folder the
  // answer is null and the slot stays empty, so a later call can still create the object.
  if (slot || !global) return slot;
  T* object = NewMember<T>(global, ACollectedStr::Get(name), BuiltInFunctionAttributes());
  // The object keeps the slot's address, so the slot must outlive it; the callers here pass static
  // variables.
  object->SetRegistrationSlot(&slot);
  slot = object;
  return slot;
}

void CreateEnumConstant(VynFolder* global, const char* name, int32_t value) {
  const ACollectedStr& interned = ACollectedStr::Get(name);
  // Any member of that name blocks the creation, whatever its class.
  if (global->FindMemberByName(interned)) return;
  auto* state = new VynEnumState(global, interned, value);
  state->SetRuntimeClass(VynEnumState::RuntimeClass());
}

}  // namespace

// Each expansion has a static slot of its own, hence one object per row.
#define FN_REGISTERED(name, Class, Register)               \
  VynFunction* Register() {                                \
    static VynFunction* slot = nullptr;                    \
    return CreateOnce<Class>(slot, GetGlobalRoot(), name); \
  }
#define FN_LIBRARY FN_REGISTERED
#include "VynStd/FnBuiltIns.def"

void RegisterCalledFunctions() {
#define FN_REGISTERED(name, Class, Register) Register();
#include "VynStd/FnBuiltIns.def"
}

void CreateGlobalEnumConstants(VynFolder* global) {
  if (!global) return;
#define FN_ENUM_CONSTANT(name, value) CreateEnumConstant(global, name, value);
#include "VynStd/FnBuiltIns.def"
}

// The slots belong to the rows, not to the folder: while the first objects live, a call with
// another folder creates nothing there.
void CreateStartUpFunctions(VynFolder* global) {
  if (!global) return;
#define FN_STARTUP(name, Class)            \
  {                                        \
    static VynFunction* slot = nullptr;    \
    CreateOnce<Class>(slot, global, name); \
  }
#include "VynStd/FnBuiltIns.def"
}

void RegisterBuiltInFunctions() {
  VynFolder* global = GetGlobalRoot();
  if (!global) return;
  // This group fetches the global root itself; the other two receive the same folder as an
  // argument.
  RegisterCalledFunctions();
  CreateGlobalEnumConstants(global);
  CreateStartUpFunctions(global);
}
