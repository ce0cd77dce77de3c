#include "VynStd/FnElem.h"

#include <cmath>
#include <type_traits>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFunctionElementwise.h"
#include "base/UsrMsg.h"

namespace fnelem {

double RoundHalfAway(double x) { return x < 0.0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); }

int32_t intceil(double x) { return IntOfDouble(std::ceil(x)); }
int32_t intfloor(double x) { return IntOfDouble(std::floor(x)); }
int32_t intround(double x) { return IntOfDouble(RoundHalfAway(x)); }

void ReportIntResultOutOfRange(const VynObject* function) {
  AErrorInObject_IntegerValueOutOfRange(function, INT32_MIN, true, true, INT32_MAX, false, false).Raise();
}

}  // namespace fnelem

namespace {

double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }

// The arguments whose rounded value fits an Int.
struct AIntDomain {
  double lower;
  bool lowerClosed;
  double upper;
  bool upperClosed;
};
constexpr AIntDomain kCeilDomain{-2147483649.0, false, 2147483647.0, true};
constexpr AIntDomain kFloorDomain{-2147483648.0, true, 2147483648.0, false};
constexpr AIntDomain kRoundDomain{-2147483648.5, false, 2147483647.5, false};

// The Float signature of "ceil", "floor" and "round": an element whose
// rounded value does not fit an Int (NaN and the infinities too) is refused
// with the range the argument may take, rather than given a made-up Int.
template <int32_t (*Kernel)(double), double (*Rounding)(double), const AIntDomain& Domain>
class AIntOfFloatSignature final
    : public VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, double, VynFloat, Kernel> {
  using Base = VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, double, VynFloat, Kernel>;

 public:
  using Base::Base;
  void EvaluateElements(const ADataList& arguments) override {
    const double* in = ElementsOf<double>(*arguments[0]);
    const int n = arguments[0]->GetNumberOfElements();
    for (int i = 0; i < n; ++i) {
      const double rounded = Rounding(in[i]);
      if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        AErrorInObject_FloatValueOutOfRange(this, 0, Domain.lower, Domain.lowerClosed, Domain.upperClosed, Domain.upper,
                                            false, false)
            .Raise();
      }
    }
    Base::EvaluateElements(arguments);
  }
};

// The Int signature of "abs": -2147483648 has no Int absolute value, so the
// argument is refused with the range it may take instead of given back.
class AIntAbsSignature final
    : public VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, int32_t, VynInt, fnelem::iabs> {
  using Base = VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, int32_t, VynInt, fnelem::iabs>;

 public:
  using Base::Base;
  void EvaluateElements(const ADataList& arguments) override {
    const int32_t* in = ElementsOf<int32_t>(*arguments[0]);
    const int n = arguments[0]->GetNumberOfElements();
    for (int i = 0; i < n; ++i)
      if (in[i] == INT32_MIN)
        AErrorInObject_IntegerValueOutOfRange(this, 0, -INT32_MAX, true, true, INT32_MAX, false, false).Raise();
    Base::EvaluateElements(arguments);
  }
};

// The math library's functions as plain functions of double: templates take
// their address, which the standard's overload sets do not allow.
double Fabs(double x) { return std::fabs(x); }
double ACos(double x) { return std::acos(x); }
double ASin(double x) { return std::asin(x); }
double ATan(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
double NaturalLog(double x) { return std::log(x); }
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

template <auto Kernel, auto Other>
constexpr bool IsKernel() {
  if constexpr (std::is_same_v<decltype(Kernel), decltype(Other)>)
    return Kernel == Other;
  else
    return false;
}

// Chosen by specialisation: the addresses of two inline functions are not
// compared in a constant expression.
template <auto Kernel>
struct IsIntAbs : std::false_type {};
template <>
struct IsIntAbs<fnelem::iabs> : std::true_type {};

// One signature of a one-argument function, created with the attributes of
// these signatures (Denied, Const, Normal) as the function's next member.
template <class Result, class ArgValue, auto Kernel>
VynMonoFunction* AddOneArgSignature(VynFunction* function, const char* name) {
  using Plain = VynMonoFunctionOnAllMembers1By1_1Arg<typename ElementOfValue<Result>::Type, Result,
                                                     typename ElementOfValue<ArgValue>::Type, ArgValue, Kernel>;
  VynMonoFunction* signature = nullptr;
  if constexpr (IsKernel<Kernel, fnelem::intceil>())
    signature =
        new AIntOfFloatSignature<Kernel, Ceil, kCeilDomain>(function, ACollectedStr::Get(name), ArgumentAttributes());
  else if constexpr (IsKernel<Kernel, fnelem::intfloor>())
    signature =
        new AIntOfFloatSignature<Kernel, Floor, kFloorDomain>(function, ACollectedStr::Get(name), ArgumentAttributes());
  else if constexpr (IsKernel<Kernel, fnelem::intround>())
    signature = new AIntOfFloatSignature<Kernel, fnelem::RoundHalfAway, kRoundDomain>(
        function, ACollectedStr::Get(name), ArgumentAttributes());
  else if constexpr (IsIntAbs<Kernel>::value)
    signature = new AIntAbsSignature(function, ACollectedStr::Get(name), ArgumentAttributes());
  else
    signature = new Plain(function, ACollectedStr::Get(name), ArgumentAttributes());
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
