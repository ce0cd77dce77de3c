/*
 * Builds one-dimensional integer and float arrays from a start value and either an end, a step or
 * a count. Every signature derives from one base that holds the Return object and resizes it,
 * while the derived class adds its arguments and fills the elements. Each Evaluate follows the
 * same order: read the arguments, refuse bad ones, resize Return, write the elements. Since the
 * checks come before the resize, a refused call leaves the previous result as it was. Counts of 0
 * are valid and give an empty array.
 */
#include "VynStd/FnArrRange.h"

#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynFunIntArray)
VYN_IMPLEMENT_CLASS(VynFunVector)
VYN_IMPLEMENT_CLASS(VynFunLinspace)

namespace {

using namespace arrfn;

AMemberAttributes ConstArgument() { return DeniedAttributes(AMemberAttributes::Const); }

/// A range signature: Return of class R with one open extent between calls.
template <class R>
class ARangeSignature : public VynMonoFunction {
 public:
  ARangeSignature(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<R>(this, DeniedAttributes(AMemberAttributes::NotDefined));
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  // The order of these calls fixes the positions: the first argument added is arguments[0] in
  // Evaluate, and the same index goes into the range reports. Reordering them means changing both.
  void AddIntVar(const char* name) { CreateIntVarMember(GetArgList(), ACollectedStr::Get(name), ConstArgument()); }
  /// Return resized to count elements (checked by the caller).
  template <class Element>
  Element* Resize(int64_t count) {
    // The extents must be set before the element pointer is taken, as the pointer is meant for the
    // resized data. It should not be kept past the next Resize.
    SetExtents(this, *return_->GetData(), {count});
    return ElementsOf<Element>(*return_->GetData());
  }

 private:
  R* return_;
};

/// iarr(StartVal, EndVal): s, s + 1, ..., e.
class VynFunIntArrayMono1 final : public ARangeSignature<VynIntArray> {
 public:
  VynFunIntArrayMono1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ARangeSignature(owner, name, std::move(attributes)) {
    AddIntVar("StartVal");
    AddIntVar("EndVal");
  }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const int64_t s = ReadInt(*arguments[0]);
    const int64_t e = ReadInt(*arguments[1]);
    // Taken in 64 bits, because e - s can exceed the 32-bit range. For 3 and 6 the count is 4; for
    // 3 and 2 it is 0, the empty range; for 3 and 1 it is -1 and refused with 2 as the lowest end.
    const int64_t count = e - s + 1;
    // EndVal from s - 1 (the empty range) to the last end that fits.
    if (count < 0 || count > kMaxElements) {
      // A bound that an int argument could not break anyway is left out: no end lies below
      // INT32_MIN, so a start of INT32_MIN has no lower bound to report.
      const std::optional<int64_t> lower = s > INT32_MIN ? std::optional<int64_t>(s - 1) : std::nullopt;
      const std::optional<int64_t> upper =
          s - 1 + kMaxElements < INT32_MAX ? std::optional<int64_t>(s - 1 + kMaxElements) : std::nullopt;
      ReportIntRange(this, 1, lower, upper);
    }
    int32_t* out = Resize<int32_t>(count);
    for (int64_t k = 0; k < count; ++k) out[k] = static_cast<int32_t>(s + k);
    return GetReturn();
  }
};

/// iarr(StartVal, StepVal, EndVal): s, s + d, ... not passing e.
class VynFunIntArrayMono2 final : public ARangeSignature<VynIntArray> {
 public:
  VynFunIntArrayMono2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ARangeSignature(owner, name, std::move(attributes)) {
    AddIntVar("StartVal");
    AddIntVar("StepVal");
    AddIntVar("EndVal");
  }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const int64_t s = ReadInt(*arguments[0]);
    const int64_t d = ReadInt(*arguments[1]);
    const int64_t e = ReadInt(*arguments[2]);
    // The product is negative when the step leads away from the end, as with 1, -1, 5. A zero step
    // is refused even when start and end are equal, and this test has to come before the division
    // by d.
    if ((e - s) * d < 0 || d == 0) ReportSignatureError(this, kInfiniteList);
    // The division drops the remainder, so the end is included only when a step lands on it: 0, 3,
    // 10 gives 10 / 3 + 1 = 4 elements 0, 3, 6, 9, and 10, -4, 0 gives 3 elements 10, 6, 2.
    const int64_t count = (e - s) / d + 1;
    // The count fits while (e - s) / d stays below kMaxElements, so the last allowed end is one
    // short of s + kMaxElements * d. With a negative step that limit lies below s, hence the + 1
    // and the swapped bounds.
    if (count > kMaxElements) {
      // The ends that keep the count within the element range.
      if (d > 0)
        ReportIntRange(this, 2, s, s + kMaxElements * d - 1);
      else
        ReportIntRange(this, 2, s + kMaxElements * d + 1, s);
    }
    int32_t* out = Resize<int32_t>(count);
    int64_t value = s;
    // The 64-bit value is advanced once more after the last element; that extra step may leave the
    // int range but is not stored.
    for (int64_t k = 0; k < count; ++k, value += d) out[k] = static_cast<int32_t>(value);
    return GetReturn();
  }
};

/// farr(StartVal, StepVal, ValCount): repeated additions of the step.
class VynFunVectorMono1 final : public ARangeSignature<VynVector> {
 public:
  VynFunVectorMono1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ARangeSignature(owner, name, std::move(attributes)) {
    CreateFloatVarMember(GetArgList(), ACollectedStr::Get("StartVal"), ConstArgument());
    CreateFloatVarMember(GetArgList(), ACollectedStr::Get("StepVal"), ConstArgument());
    AddIntVar("ValCount");
  }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const double s = ElementsOf<double>(*arguments[0])[0];
    const double d = ElementsOf<double>(*arguments[1])[0];
    const int32_t n = ReadInt(*arguments[2]);
    // Written as a negation so that a NaN step is refused too; d <= 0.0 would let it through.
    if (!(d > 0.0)) {
      AErrorInObject_FloatValueOutOfRange(this, 1, 0.0, false, true, 0.0, false, true).Raise();
    }
    if (n < 0) ReportSignatureError(this, kNegativeCount);
    double* out = Resize<double>(n);
    // Adding the step each time carries rounding along: from 0 by 0.1, out[10] is
    // 0.9999999999999999, not 1. Computing s + k * d instead would change results.
    double v = s;
    for (int32_t k = 0; k < n; ++k, v += d) out[k] = v;
    return GetReturn();
  }
};

/// linspace(StartVal, StopVal, ValCount) with StartVal of class A and
/// StopVal of class B (each VynFloat or VynInt, any shape: the first
/// element counts).
template <class A, class B>
class VynFunLinspaceMono final : public ARangeSignature<VynVector> {
 public:
  VynFunLinspaceMono(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ARangeSignature(owner, name, std::move(attributes)) {
    CreateValueMember<A>(GetArgList(), ACollectedStr::Get("StartVal"), ConstArgument());
    CreateValueMember<B>(GetArgList(), ACollectedStr::Get("StopVal"), ConstArgument());
    AddIntVar("ValCount");
  }
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const int32_t n = ReadInt(*arguments[2]);
    if (n < 0) ReportSignatureError(this, kNegativeCount);
    const double a = ReadFirstNumber(function, call, *arguments[0], 1);
    const double b = ReadFirstNumber(function, call, *arguments[1], 2);
    double* out = Resize<double>(n);
    // A single element is the start value, and the stop value is not used. The case is kept apart
    // because the step below divides by n - 1.
    if (n == 1) {
      out[0] = a;
    } else if (n > 1) {
      // Both ends are doubles here, so two Int arguments do not cause an integer division: 0, 1, 5
      // gives h = 0.25.
      const double h = (b - a) / (n - 1);
      for (int32_t k = 0; k < n; ++k) out[k] = k * h + a;
      out[n - 1] = b;  // k * h + a may miss the stop value by a rounding
    }
    return GetReturn();
  }
};

}  // namespace

VynFunIntArray::VynFunIntArray(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunIntArrayMono1>(this, "Function1"),
                 AddSignature<VynFunIntArrayMono2>(this, "Function2")};
}

VynFunVector::VynFunVector(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunVectorMono1>(this, "Function1")};
}

VynFunLinspace::VynFunLinspace(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunLinspaceMono<VynFloat, VynFloat>>(this, "FloatFloatFunction"),
                 AddSignature<VynFunLinspaceMono<VynInt, VynInt>>(this, "IntIntFunction"),
                 AddSignature<VynFunLinspaceMono<VynFloat, VynInt>>(this, "FloatIntFunction"),
                 AddSignature<VynFunLinspaceMono<VynInt, VynFloat>>(this, "IntFloatFunction")};
}
