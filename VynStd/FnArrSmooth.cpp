/*
 * Maps each element of a float array through a smooth step or ramp between two edges. The two
 * scalar maps have external linkage, and one signature template takes either of them as a template
 * argument. Evaluate reads the edges once, copies Value into Return and rewrites the copy in
 * place, so the result has Value's shape and Value itself stays as it was. Both functions register
 * the same four combinations of Float and Int edges.
 */
#include "VynStd/FnArrSmooth.h"

#include <algorithm>
#include <utility>

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_CLASS(VynFunSmootherstep)
VYN_IMPLEMENT_CLASS(VynFunSmoothramp)

namespace {

// Runs from 0 at x = 0 through 0.5 at x = 0.5 to 1 at x = 1. Regrouping the factors can change the
// last bits of the results.
double Polynomial(double x) { return ((6.0 * x - 15.0) * x + 10.0) * ((x * x) * x); }

// max and min that keep a NaN t, as the definition asks (std::max(0, NaN)
// would answer 0).
double AtLeastZero(double t) { return t < 0.0 ? 0.0 : t; }
double AtMostOne(double t) { return t > 1.0 ? 1.0 : t; }

}  // namespace

double CalcSmootherstep(double e1, double e2, double v) {
  // With equal edges a v above them gives +infinity and ends at 1, a v below gives 0, and v equal
  // to both is 0 / 0 and stays NaN. Edges given in reverse order make the step fall instead of
  // rise.
  const double t = (v - e1) / (e2 - e1);
  return Polynomial(AtMostOne(AtLeastZero(t)));
}

double CalcSmoothramp(double e1, double e2, double v) {
  const double d = 2.0 * (e2 - e1);
  const double x = AtLeastZero((v - e1) / d);
  // The branches meet at Edge2: for edges 0 and 10, v = 10 gives x = 0.5 and both yield 0.5, while
  // v = 20 gives 1.5. A NaN x fails the comparison and passes through the line as NaN.
  return x < 0.5 ? Polynomial(x) : 2.0 * x - 0.5;
}

namespace {

using namespace arrfn;

/// A smooth map with Edge1 of class A and Edge2 of class B; Return of class
/// R (only its documented class differs between the two functions).
template <class R, double (*Map)(double, double, double), class A, class B>
class VynFunSmoothMono final : public VynMonoFunction {
 public:
  VynFunSmoothMono(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<R>(this, DeniedAttributes(AMemberAttributes::NotDefined));
    const AMemberAttributes argument = DeniedAttributes(AMemberAttributes::Const);
    CreateValueMember<A>(GetArgList(), ACollectedStr::Get("Edge1"), argument);
    CreateValueMember<B>(GetArgList(), ACollectedStr::Get("Edge2"), argument);
    CreateValueMember<VynFloat>(GetArgList(), ACollectedStr::Get("Value"), argument);
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const double e1 = ReadFirstNumber(function, call, *arguments[0], 1);
    const double e2 = ReadFirstNumber(function, call, *arguments[1], 2);
    AData& out = *return_->GetData();
    out.CopyFrom(*arguments[2]);
    // Taken after CopyFrom, since the copy gives Return the extents and the elements the loop
    // works on.
    double* elements = ElementsOf<double>(out);
    const int32_t n = out.GetNumberOfElements();
    for (int32_t i = 0; i < n; ++i) elements[i] = Map(e1, e2, elements[i]);
    return return_;
  }

 private:
  R* return_;
};

template <class R, double (*Map)(double, double, double)>
std::array<VynMonoFunction*, 4> CreateSmoothSignatures(VynFunction* function) {
  return {AddSignature<VynFunSmoothMono<R, Map, VynFloat, VynFloat>>(function, "FloatFloatFunction"),
          AddSignature<VynFunSmoothMono<R, Map, VynInt, VynInt>>(function, "IntIntFunction"),
          AddSignature<VynFunSmoothMono<R, Map, VynInt, VynFloat>>(function, "IntFloatFunction"),
          AddSignature<VynFunSmoothMono<R, Map, VynFloat, VynInt>>(function, "FloatIntFunction")};
}

}  // namespace

VynFunSmootherstep::VynFunSmootherstep(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = CreateSmoothSignatures<VynVector, CalcSmootherstep>(this);
}

VynFunSmoothramp::VynFunSmoothramp(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = CreateSmoothSignatures<VynFloat, CalcSmoothramp>(this);
}
