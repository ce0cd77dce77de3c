/*
 * Computes two-argument arithmetic through one signature template, into which each function plugs
 * an operation struct. Evaluate lets the base check the arguments and shape the return value, then
 * walks both flat arrays with a step of 0 for a repeated single element. Signatures with a Float
 * result call the operation's Float and cannot fail; the Int signature calls its Int, whose false
 * return ends the evaluation in ReportIntError.
 */
#include "VynStd/FnElemPair.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnElem.h"

VYN_IMPLEMENT_CLASS(VynFunATan2)
VYN_IMPLEMENT_CLASS(VynFunDiv)
VYN_IMPLEMENT_CLASS(VynFunMult)
VYN_IMPLEMENT_CLASS(VynFunPow)

namespace {

// Left undefined, so that a signature over a value class without a specialisation does not
// compile.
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

// The operations. A Float result sees Int operands converted exactly to
// double; an Int operation returns false when the pair has no result.
struct ATan2Op {
  static double Float(double a, double b) { return std::atan2(a, b); }
  // The angle lies between -pi and pi, so it fits an Int and this never fails. Truncation leaves
  // little of it: atan2(1, 1) is about 0.785 and gives 0, atan2(1, 0) about 1.57 and gives 1.
  static bool Int(int32_t a, int32_t b, int32_t& r) {
    r = fnelem::IntOfDouble(std::atan2(static_cast<double>(a), static_cast<double>(b)));
    return true;
  }
};
struct DivOp {
  static double Float(double a, double b) { return a / b; }
  static bool Int(int32_t a, int32_t b, int32_t& r) {
    // Both pairs are undefined behaviour for the C++ division, so they must be caught before it.
    // The quotient truncates toward zero: -7 / 2 gives -3.
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;
    r = a / b;
    return true;
  }
};
struct MultOp {
  static double Float(double a, double b) { return a * b; }
  static bool Int(int32_t a, int32_t b, int32_t& r) {
    // The first operand is widened before multiplying; 65536 * 65536 is then 4294967296 and is
    // refused, where a 32-bit multiplication would already have overflowed.
    const int64_t product = int64_t{a} * b;
    if (!fnelem::FitsInt(product)) return false;
    r = static_cast<int32_t>(product);
    return true;
  }
};
struct PowOp {
  static double Float(double a, double b) { return std::pow(a, b); }
  static bool Int(int32_t a, int32_t b, int32_t& r) {
    const double power = std::pow(static_cast<double>(a), static_cast<double>(b));
    // Must precede the cast, which is undefined for a double out of the Int range. 2 to the 31 is
    // 2147483648 and is refused, as is the infinity of 0 to the -1; 2 to the -1 is 0.5 and gives
    // 0.
    if (!fnelem::TruncatesToInt(power)) return false;
    r = static_cast<int32_t>(power);
    return true;
  }
};

// Only a division has operands without a result; any other Int operation
// that fails has a result no Int holds.
template <class Op>
[[noreturn]] void ReportIntError(VynFunction* function, AExpression3Gen* call, const ADataList& arguments, int32_t a) {
  // This call does not return, so the division messages below are reached for DivOp only.
  if constexpr (!std::is_same_v<Op, DivOp>) fnelem::ReportIntResultOutOfRange(function);
  const AErrorInFunction_General message(function, call, a == INT32_MIN ? kIntDivisionOverflow : kIntDivisionByZero, 2,
                                         arguments[1]);
  message.Raise();
}

// One signature: the shape rule with repetition, then one pass over the
// flat arrays, repeating whichever argument has a single element.
template <class Op, class R, class A1, class A2>
class VynMonoFunElemPair final : public VynMonoFunElemOprBaseArg2<R, A1, A2> {
  using Base = VynMonoFunElemOprBaseArg2<R, A1, A2>;
  using E1 = typename ElementOfValue<A1>::Type;
  using E2 = typename ElementOfValue<A2>::Type;
  using ER = typename ElementOfValue<R>::Type;

 public:
  using Base::Base;

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    // Has to come first: the element count and the result pointer below are read from the return
    // value it has shaped.
    VynMonoFunElemOprBase::CheckArgsAndShapeReturn(this->return_, function, call, arguments, true);
    AData& out = *this->return_->GetData();
    const int32_t n = out.GetNumberOfElements();
    const int32_t n1 = arguments[0]->GetNumberOfElements();
    const int32_t n2 = arguments[1]->GetNumberOfElements();
    // An empty first argument against a non-empty second has no element to pair.
    if (n > 0 && (n1 == 0 || n2 == 0)) function->ReportUnsupportedArguments(call, arguments);
    const E1* a = ElementsOf<E1>(*arguments[0]);
    const E2* b = ElementsOf<E2>(*arguments[1]);
    ER* r = ElementsOf<ER>(out);
    // With 1 and 3 elements the steps are 0 and 1, pairing a[0] with b[0], b[1], b[2]; with 3 and
    // 1 they are 1 and 0. When both have one element the first still steps, harmlessly, as the
    // loop ends after one pass.
    const int32_t step1 = (n2 != 1 && n1 == 1) ? 0 : 1;
    const int32_t step2 = n2 == 1 ? 0 : 1;
    for (int32_t i = 0, i1 = 0, i2 = 0; i < n; ++i, i1 += step1, i2 += step2) {
      if constexpr (std::is_same_v<ER, int32_t>) {
        // An error leaves the loop at the first failing pair, with the results of earlier pairs
        // already written to the return value.
        if (!Op::Int(a[i1], b[i2], r[i])) ReportIntError<Op>(function, call, arguments, a[i1]);
      } else {
        r[i] = Op::Float(static_cast<double>(a[i1]), static_cast<double>(b[i2]));
      }
    }
    return this->return_;
  }
};

template <class Op>
void AddPairSignatures(VynFunction* function, VynMonoFunction* (&signatures)[4]) {
  signatures[0] = AddSignature<VynMonoFunElemPair<Op, VynFloat, VynFloat, VynFloat>>(function, "FloatFloatFunction");
  signatures[1] = AddSignature<VynMonoFunElemPair<Op, VynFloat, VynFloat, VynInt>>(function, "FloatIntFunction");
  signatures[2] = AddSignature<VynMonoFunElemPair<Op, VynFloat, VynInt, VynFloat>>(function, "IntFloatFunction");
  signatures[3] = AddSignature<VynMonoFunElemPair<Op, VynInt, VynInt, VynInt>>(function, "IntIntFunction");
}

}  // namespace

#define FN_ELEM_2_DEFINE(Class, Op)                                                \
  Class::Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : VynFunElemByElemOpr(owner, name, std::move(attributes)) {                  \
    AddPairSignatures<Op>(this, signatures_);                                      \
  }                                                                                \
  Class::~Class() = default;
FN_ELEM_2_DEFINE(VynFunATan2, ATan2Op)
FN_ELEM_2_DEFINE(VynFunDiv, DivOp)
FN_ELEM_2_DEFINE(VynFunMult, MultOp)
FN_ELEM_2_DEFINE(VynFunPow, PowOp)
#undef FN_ELEM_2_DEFINE
