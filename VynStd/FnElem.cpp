#include "VynStd/FnElem.h"

#include <cmath>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynFunctionElementwise.h"

namespace fnelem {

int32_t intceil(double x) { return IntOfDouble(std::ceil(x)); }
int32_t intfloor(double x) { return IntOfDouble(std::floor(x)); }
int32_t intround(double x) { return IntOfDouble(x < 0.0 ? std::ceil(x - 0.5) : std::floor(x + 0.5)); }

}  // namespace fnelem

namespace {

// The math library's functions as plain functions of double: templates take
// their address, which the standard's overload sets do not allow.
double Fabs(double x) { return std::fabs(x); }
double ACos(double x) { return std::acos(x); }
double ASin(double x) { return std::asin(x); }
double ATan(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }

// An Int element, converted exactly to double, through a Float function.
template <double (*F)(double)>
double FromInt(int32_t x) {
  return F(static_cast<double>(x));
}

template <class Value>
struct ElementOfValue;
template <>
struct ElementOfValue<VynFloat> {
  using Type = double;
};
template <>
struct ElementOfValue<VynInt> {
  using Type = int32_t;
};

// One signature of a one-argument function, created with the attributes of
// these signatures (Denied, Const, Normal) as the function's next member.
template <class Result, class ArgValue, auto Kernel>
VynMonoFunction* AddOneArgSignature(VynFunction* function, const char* name) {
  using Signature = VynMonoFunctionOnAllMembers1By1_1Arg<typename ElementOfValue<Result>::Type, Result,
                                                         typename ElementOfValue<ArgValue>::Type, ArgValue, Kernel>;
  auto* signature = new Signature(function, ACollectedStr::Get(name), ArgumentAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  return signature;
}

}  // namespace

#define FN_ELEM_1(Class, sig1, R1, k1, sig2, R2, k2)                               \
  VYN_IMPLEMENT_CLASS(Class)                                                       \
  Class::Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : VynFunElemByElemOpr(owner, name, std::move(attributes)),                   \
        first_(AddOneArgSignature<R1, VynFloat, k1>(this, sig1)),                  \
        second_(AddOneArgSignature<R2, VynInt, k2>(this, sig2)) {}                 \
  Class::~Class() = default;
#include "VynStd/FnElemFunctions.def"
