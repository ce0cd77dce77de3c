/*
 * Registers six signatures, one per value class, that hand back a copy of their single argument.
 * The constructor adds the signatures and then sets the evaluation moment on the function object
 * itself, which is what sets this function apart from a plain copy. Each signature keeps one
 * Return object and refills it at every call, so a result lasts only until the next call of the
 * same signature.
 */
#include "VynStd/FnArrDesignVar.h"

#include <utility>

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_CLASS(VynFunDesignVar)

namespace {

/// "DesignVar" over value class T: Return is a copy of Arg, shape included.
template <class T>
class VynMonoFunDesignVar final : public VynMonoFunction {
 public:
  VynMonoFunDesignVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::DesignVar));
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), DeniedAttributes(AMemberAttributes::DesignVar));
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    // Arg and Return are both created with T, so the copy stays within one value class; a 2 x 3
    // Arg makes Return 2 x 3 whatever it held before.
    return_->GetData()->CopyFrom(*arguments[0]);
    return return_;
  }

 private:
  T* return_;
};

template <class T>
VynMonoFunction* CreateDesignVar(VynFunction* function, const char* name) {
  return AddSignature<VynMonoFunDesignVar<T>>(function, name);
}

}  // namespace

VynFunDesignVar::VynFunDesignVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  // The object-pointer signature is named "ObjectFunction" here, unlike in
  // the generated families, and Enum comes before File.
  signatures_ = {
      CreateDesignVar<VynObjectPtr>(this, "ObjectFunction"), CreateDesignVar<VynFloat>(this, "FloatFunction"),
      CreateDesignVar<VynInt>(this, "IntFunction"),          CreateDesignVar<VynString>(this, "StringFunction"),
      CreateDesignVar<VynEnum>(this, "EnumFunction"),        CreateDesignVar<VynFile>(this, "FileFunction")};
  SetEvaluationMomentField(AMemberAttributes::DesignVar);
}
