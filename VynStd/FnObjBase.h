#pragma once
/// The common bases of the object functions ("Obj2Num", "Obj2Str",
/// "ObjSearch", "ObjSelect", "ObjSearchRecursive", "ObjSort"): the function
/// base VynFunObjBase and the signature base VynMonoFunObjBase<T>, whose
/// Return is a value of class T.

#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/StdPlaceholders.h"

/// Base of the object function classes; adds nothing to VynFunction.
class VynFunObjBase : public VynFunction {
  VYN_RUNTIME_CLASS(VynFunObjBase)
  VynFunObjBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjBase() override;
};

/// A signature whose Return is a value of class T of every shape.
template <class T>
class VynMonoFunObjBase : public VynMonoFunction {
 public:
  VynMonoFunObjBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateValueMember<T>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  T* return_;
};

/// The text of a number as the number style of the application's settings
/// root writes it (the console's "Floating_number_style").
ACollectedStr FormatNumberText(double value);
