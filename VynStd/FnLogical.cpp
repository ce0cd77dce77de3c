/*
 * Implements the truth functions: conversion to 0 or 1, negation, and the pairwise "and" and "or".
 * The value tests go through fn::IsTrue, so what counts as true is decided in one place.
 * One-argument signatures pass a small kernel to an elementwise template, while the pair
 * signatures supply their own Evaluate; the constructors at the end only register signatures.
 */
#include "VynStd/FnLogical.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnTruth.h"

VYN_IMPLEMENT_CLASS(VynFunBool)
VYN_IMPLEMENT_CLASS(VynFunNot)
VYN_IMPLEMENT_CLASS(VynFunAnd)
VYN_IMPLEMENT_CLASS(VynFunOr)

namespace {

// The kernels come in pairs over the same test, so for a given value the bool and the not form
// give opposite answers. They are separate named functions because they serve as template
// arguments.
int32_t float_bool(double x) { return fn::IsTrue(x) ? 1 : 0; }
int32_t float_not(double x) { return fn::IsTrue(x) ? 0 : 1; }
int32_t int_bool(int32_t x) { return fn::IsTrue(x) ? 1 : 0; }
int32_t int_not(int32_t x) { return fn::IsTrue(x) ? 0 : 1; }
int32_t switch_bool(VynEnumState* x) { return fn::IsTrue(x) ? 1 : 0; }
int32_t switch_not(VynEnumState* x) { return fn::IsTrue(x) ? 0 : 1; }
int32_t string_bool(ACollectedStr x) { return fn::IsTrue(x) ? 1 : 0; }
int32_t string_not(ACollectedStr x) { return fn::IsTrue(x) ? 0 : 1; }
int32_t objectptr_bool(TObjectPtrData x) { return fn::IsTrue(x) ? 1 : 0; }
int32_t objectptr_not(TObjectPtrData x) { return fn::IsTrue(x) ? 0 : 1; }

// The kernel's parameter must be exactly the element type of ArgValue; a kernel for another type
// does not compile. The result elements are int32_t in a VynInt.
template <class ArgValue, int32_t (*Kernel)(fn::ElementType<ArgValue>)>
using LogicalOneArg =
    VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, fn::ElementType<ArgValue>, ArgValue, Kernel>;

/// One signature of "andfun" (And) or "orfun" over the argument classes A1
/// and A2. The second element is tested only when the first does not decide.
template <bool And, class A1, class A2>
class VynMonoFunLogicalPair final : public VynMonoFunctionIntOf2<A1, A2> {
  using Base = VynMonoFunctionIntOf2<A1, A2>;
  using Base::return_;

 public:
  using Base::Base;

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    using E1 = fn::ElementType<A1>;
    using E2 = fn::ElementType<A2>;
    // The lambda's bool becomes the stored integer: a true and a false element give 0 for And and
    // 1 for Or. And is a template constant, so the choice between the operators is fixed per
    // instantiation.
    fn::CalcPairs<E1, E2>(*arguments[0], *arguments[1], return_, [](const E1& a, const E2& b) {
      return And ? fn::IsTrue(a) && fn::IsTrue(b) : fn::IsTrue(a) || fn::IsTrue(b);
    });
    return return_;
  }
};

template <bool And>
void AddPairSignatures(VynFunction* function) {
  // Float and Int may be mixed in either order, but a switch pairs only with a switch. Strings and
  // object pointers have no pair signature, unlike in the one-argument functions.
  AddSignature<VynMonoFunLogicalPair<And, VynFloat, VynFloat>>(function, "FunctionFloatFloat");
  AddSignature<VynMonoFunLogicalPair<And, VynInt, VynInt>>(function, "FunctionIntInt");
  AddSignature<VynMonoFunLogicalPair<And, VynFloat, VynInt>>(function, "FunctionFloatInt");
  AddSignature<VynMonoFunLogicalPair<And, VynInt, VynFloat>>(function, "FunctionIntFloat");
  AddSignature<VynMonoFunLogicalPair<And, VynSwitch, VynSwitch>>(function, "FunctionSwitchSwitch");
}

}  // namespace

// Each signature joins a value class with the kernel for its element type; supporting a further
// type takes a kernel and a line here, and the same in VynFunNot.
VynFunBool::VynFunBool(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddSignature<LogicalOneArg<VynFloat, float_bool>>(this, "FloatFunction");
  AddSignature<LogicalOneArg<VynInt, int_bool>>(this, "IntFunction");
  AddSignature<LogicalOneArg<VynSwitch, switch_bool>>(this, "SwitchFunction");
  AddSignature<LogicalOneArg<VynString, string_bool>>(this, "StringFunction");
  AddSignature<LogicalOneArg<VynObjectPtr, objectptr_bool>>(this, "ObjectPtrFunction");
}

VynFunNot::VynFunNot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddSignature<LogicalOneArg<VynFloat, float_not>>(this, "FloatFunction");
  AddSignature<LogicalOneArg<VynInt, int_not>>(this, "IntFunction");
  AddSignature<LogicalOneArg<VynSwitch, switch_not>>(this, "SwitchFunction");
  AddSignature<LogicalOneArg<VynString, string_not>>(this, "StringFunction");
  AddSignature<LogicalOneArg<VynObjectPtr, objectptr_not>>(this, "ObjectPtrFunction");
}

VynFunAnd::VynFunAnd(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  // The flag alone separates the two functions: true selects "and" here, false selects "or" in
  // VynFunOr.
  AddPairSignatures<true>(this);
}

VynFunOr::VynFunOr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddPairSignatures<false>(this);
}
