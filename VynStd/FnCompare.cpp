/*
 * Turns a standard library relation such as std::less<> into typed comparison signatures. The
 * constructors only register them; the comparing happens later in Evaluate, which pairs the
 * elements of two arguments, reduces them to keys and writes the outcome into the signature's own
 * return value. Object pointers take a separate route through the two CompareObjectPtrData
 * functions. The ordering functions register number pairs alone, while the two equality functions
 * add strings, enumerations and object pointers.
 */
#include "VynStd/FnCompare.h"

#include <functional>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnTruth.h"

VYN_IMPLEMENT_CLASS(VynFunEq)
VYN_IMPLEMENT_CLASS(VynFunNotEq)
VYN_IMPLEMENT_CLASS(VynFunLessThan)
VYN_IMPLEMENT_CLASS(VynFunLessThanEq)
VYN_IMPLEMENT_CLASS(VynFunGreaterThan)
VYN_IMPLEMENT_CLASS(VynFunGreaterThanEq)

namespace {

// What a comparison compares of one element: numbers as they are (an Int
// becomes an exact double in a mixed pair), strings by their pooled copy,
// enumeration states by integer value.
inline double Key(double x) { return x; }
inline int32_t Key(int32_t x) { return x; }
// The relation then compares two addresses, not the characters, which is right only while equal
// texts share one pooled copy.
inline const char* Key(const ACollectedStr& x) { return x.CStr(); }
// A null state counts as 0, so it equals a state whose value is 0 as well as another null.
inline int32_t Key(const VynEnumState* x) { return x ? x->GetValue() : 0; }

// Two distinct objects with the same complete name give equal keys here, since identity plays no
// part.
std::string CompleteNameOf(const TObjectPtrData& element) {
  return element.object ? GetCompleteName(element.object) : std::string();
}

/// One comparison signature: Relation over the elements of A1 and A2.
template <class Relation, class A1, class A2>
class VynMonoFunCompare final : public VynMonoFunctionIntOf2<A1, A2> {
  using Base = VynMonoFunctionIntOf2<A1, A2>;
  using Base::return_;

 public:
  using Base::Base;

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    using E1 = fn::ElementType<A1>;
    using E2 = fn::ElementType<A2>;
    // Key has no overload for TObjectPtrData, so the other branch must be dropped at compile time.
    // The inner test treats a relation other than equal_to as not_equal_to, so object signatures
    // suit these two relations only.
    if constexpr (std::is_same_v<E1, TObjectPtrData>) {
      if (std::is_same_v<Relation, std::equal_to<>>)
        CompareObjectPtrDataEqual(*arguments[0], *arguments[1], return_);
      else
        CompareObjectPtrDataNotEqual(*arguments[0], *arguments[1], return_);
    } else {
      // The relations are the transparent forms, so a Float and an Int key meet as doubles: 2.5 >
      // 2 holds, where a relation fixed to int would cut 2.5 to 2 and fail. A NaN element
      // satisfies not_equal_to and none of the other five relations.
      fn::CalcPairs<E1, E2>(*arguments[0], *arguments[1], return_,
                            [](const E1& a, const E2& b) { return Relation()(Key(a), Key(b)); });
    }
    return return_;
  }
};

template <class Relation>
void AddNumberSignatures(VynFunction* function) {
  AddSignature<VynMonoFunCompare<Relation, VynFloat, VynFloat>>(function, "FunctionFloatFloat");
  AddSignature<VynMonoFunCompare<Relation, VynInt, VynInt>>(function, "FunctionIntInt");
  AddSignature<VynMonoFunCompare<Relation, VynFloat, VynInt>>(function, "FunctionFloatInt");
  AddSignature<VynMonoFunCompare<Relation, VynInt, VynFloat>>(function, "FunctionIntFloat");
}

// An ordering relation must not be passed here: for strings it would order pool addresses, and for
// objects it would answer inequality.
template <class Relation>
void AddEqualitySignatures(VynFunction* function) {
  AddNumberSignatures<Relation>(function);
  AddSignature<VynMonoFunCompare<Relation, VynString, VynString>>(function, "FunctionStringString");
  AddSignature<VynMonoFunCompare<Relation, VynEnum, VynEnum>>(function, "FunctionEnumEnum");
  AddSignature<VynMonoFunCompare<Relation, VynObjectPtr, VynObjectPtr>>(function, "FunctionObjectPtrObjectPtr");
}

}  // namespace

void CompareObjectPtrDataEqual(const AData& first, const AData& second, VynInt* ret) {
  fn::CalcPairs<TObjectPtrData, TObjectPtrData>(
      first, second, ret,
      [](const TObjectPtrData& a, const TObjectPtrData& b) { return CompleteNameOf(b) == CompleteNameOf(a); });
}

void CompareObjectPtrDataNotEqual(const AData& first, const AData& second, VynInt* ret) {
  fn::CalcPairs<TObjectPtrData, TObjectPtrData>(
      first, second, ret,
      [](const TObjectPtrData& a, const TObjectPtrData& b) { return CompleteNameOf(b) != CompleteNameOf(a); });
}

VynFunEq::VynFunEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddEqualitySignatures<std::equal_to<>>(this);
}
VynFunNotEq::VynFunNotEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddEqualitySignatures<std::not_equal_to<>>(this);
}
VynFunLessThan::VynFunLessThan(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddNumberSignatures<std::less<>>(this);
}
VynFunLessThanEq::VynFunLessThanEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddNumberSignatures<std::less_equal<>>(this);
}
VynFunGreaterThan::VynFunGreaterThan(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddNumberSignatures<std::greater<>>(this);
}
VynFunGreaterThanEq::VynFunGreaterThanEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddNumberSignatures<std::greater_equal<>>(this);
}
