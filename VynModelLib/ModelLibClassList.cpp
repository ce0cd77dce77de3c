/*
 * Lists the library's class records and creates its seven built-in function objects in the global
 * root. Class registration and the set-up of a new root both run the same creation functions from
 * kGlobalFunctions, and the static slot behind each function defined here makes a repeated call
 * harmless.
 */
#include "VynModelLib/ModelLibClassList.h"

#include <utility>

#include "VynModelLib/ModelLibClasses.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/FnRegistration.h"

namespace {

// Creates the object of class T under name in the global root once; the
// object clears slot when it is destroyed with its root.
template <class T>
VynFunction* CreateOnce(VynFunction*& slot, const char* name) {
  // A filled slot is returned as it is, and without a root the slot is still null, so the caller
  // gets null and can try again later. The slot must outlive the object, which keeps its address;
  // the callers therefore pass static variables.
  VynFolder* global = GetGlobalRoot();
  if (slot || !global) return slot;
  T* object = NewMember<T>(global, ACollectedStr::Get(name), BuiltInFunctionAttributes());
  object->SetRegistrationSlot(&slot);
  slot = object;
  return slot;
}

// The seven built-in functions, in creation order, each with the record
// after which the class list creates it.
struct AGlobalFunction {
  // A function and not a record pointer, so that setting up the table builds no record.
  const VynRuntimeClass* (*record)();
  VynFunction* (*create)();
};

const AGlobalFunction kGlobalFunctions[] = {
    {&VynFunSurfSTLVertices::RuntimeClass, &RegisterVynFunSurfSTLVertices},
    {&VynFunSurfSTLSize::RuntimeClass, &RegisterVynFunSurfSTLSize},
    {&VynFunGenEigenProblem::RuntimeClass, &RegisterVynFunGenEigenProblem},
    {&VynFunSymEigenProblem::RuntimeClass, &RegisterVynFunSymEigenProblem},
    {&VynFunSolveSymEqSystem::RuntimeClass, &RegisterVynFunSolveSymEqSystem},
    {&VynFunSolveGenEqSystem::RuntimeClass, &RegisterVynFunSolveGenEqSystem},
    {&VynFunTransform3DLinRef4Globals::RuntimeClass, &RegisterVynFunTransform3DLinRef4Globals},
};

}  // namespace

VynFunction* RegisterVynFunSurfSTLVertices() {
  static VynFunction* slot = nullptr;
  return CreateOnce<VynFunSurfSTLVertices>(slot, "STL_Vertices");
}

VynFunction* RegisterVynFunSurfSTLSize() {
  static VynFunction* slot = nullptr;
  return CreateOnce<VynFunSurfSTLSize>(slot, "STL_Size");
}

VynFunction* RegisterVynFunTransform3DLinRef4Globals() {
  static VynFunction* slot = nullptr;
  return CreateOnce<VynFunTransform3DLinRef4Globals>(slot, "transf3D");
}

std::vector<const VynRuntimeClass*> GetModelLibClassList() {
  return {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) RuntimeClassOf(VynTypeTag<Name>{}),
#define VYN_LISTED(Name) RuntimeClassOf(VynTypeTag<Name>{}),
#include "VynModelLib/ModelLibClasses.def"
  };
}

std::vector<const VynRuntimeClass*> GetModelLibUnlistedClasses() {
  return {
#define VYN_UNLISTED(Name, Parent, Kind, Library, Flags, Description) RuntimeClassOf(VynTypeTag<Name>{}),
#include "VynModelLib/ModelLibClasses.def"
  };
}

void RegisterModelLibClasses(const std::function<void(const VynRuntimeClass*)>& addClass) {
  for (const VynRuntimeClass* record : GetModelLibClassList()) {
    addClass(record);
    // Records are compared by address. The object is created only after addClass has received its
    // class.
    for (const AGlobalFunction& function : kGlobalFunctions)
      if (function.record() == record) function.create();
  }
}

void CreateModelLibGlobals(VynFolder* global) {
  if (!global) return;
  // The creation functions defined here take the root from GetGlobalRoot() and not from the
  // argument, so global has to be the current global root for functions and states to end up
  // together.
  for (const AGlobalFunction& function : kGlobalFunctions) function.create();
  CreateModelLibStates(global);
}
