#pragma once
/// The signatures of the set functions: one class per family, value class T
/// and argument count N, each taking exactly N arguments of T's element type
/// in any shape. The classes have no record of their own; their creator
/// stamps them with VynMonoFunction's.

#include <cstdint>
#include <string>

#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnSetOrder.h"

/// What the set signatures of one family and value class share: Return (a T
/// without declared shape, refilled by every call) and the declared
/// arguments "Arg1" to "ArgN" in ArgList, all T without declared shape, so
/// that only the count and the element types select a signature.
template <class T, setfn::SetFamily Family>
class VynMonoFunSet : public VynMonoFunction {
 public:
  VynMonoFunSet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t count)
      : VynMonoFunction(owner, name, std::move(attributes)), count_(count) {
    Return = CreateValueMember<T>(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(Return);
    for (int32_t i = 1; i <= count; ++i)
      CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg" + std::to_string(i)), ArgumentAttributes());
  }

  VynValue* GetReturn() const override { return Return; }
  /// Combines the first N arguments into Return and answers it.
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    setfn::CalcSet<T>(Family, arguments, count_, *Return->GetData());
    return Return;
  }

 protected:
  /// Owned by the signature folder, as its second member.
  T* Return;

 private:
  int32_t count_;
};

/// A signature of "set_union": N = 1 to 10.
template <class T, int N>
class VynMonoFunSetUnionN final : public VynMonoFunSet<T, setfn::SetFamily::kUnion> {
  static_assert(N >= 1 && N <= 10);

 public:
  VynMonoFunSetUnionN(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunSet<T, setfn::SetFamily::kUnion>(owner, name, std::move(attributes), N) {}
};

/// A signature of "set_difference": N = 2 to 10.
template <class T, int N>
class VynMonoFunSetDifferenceN final : public VynMonoFunSet<T, setfn::SetFamily::kDifference> {
  static_assert(N >= 2 && N <= 10);

 public:
  VynMonoFunSetDifferenceN(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunSet<T, setfn::SetFamily::kDifference>(owner, name, std::move(attributes), N) {}
};

/// A signature of "set_intersection": N = 2 to 10.
template <class T, int N>
class VynMonoFunSetIntersectionN final : public VynMonoFunSet<T, setfn::SetFamily::kIntersection> {
  static_assert(N >= 2 && N <= 10);

 public:
  VynMonoFunSetIntersectionN(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunSet<T, setfn::SetFamily::kIntersection>(owner, name, std::move(attributes), N) {}
};
