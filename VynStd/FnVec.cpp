/*
 * Implements the row reductions by combining small operation structs with a few signature
 * templates. Each constructor registers one signature per combination of argument types; Evaluate
 * of a signature reports arguments without elements, shapes the result through
 * SetReducedDimensions and runs the operation's Calc over consecutive runs of RowLength elements.
 * The operations therefore know nothing of shapes and count on rows that are not empty. Int sums
 * and products go through a checked Calc that can refuse a row, and the section integral has its
 * own signature class because it must also validate the shape of a second array.
 */
#include "VynStd/FnVec.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnElem.h"

namespace {

// The element type of a value class's data.
template <class V>
using ElementOf = std::conditional_t<std::is_base_of_v<VynFloat, V>, double,
                                     std::conditional_t<std::is_base_of_v<VynInt, V>, int32_t, ACollectedStr>>;

// The last extent of data: the length of its rows (1 for a scalar).
int32_t RowLength(const AData& data) {
  const ADimensions* shape = data.GetDimensions();
  const int32_t count = shape->GetDimensionCount();
  return count == 0 ? 1 : shape->GetExtents()[count - 1];
}

// These overloads let one template body serve Float and Int rows; the Int one widens first, so
// squares and sums form in double.
inline double AsDouble(double x) { return x; }
inline double AsDouble(int32_t x) { return static_cast<double>(x); }

// Row operations: Calc(row, n[, second argument's element]). An Int row
// operation returns false when no Int holds the row's exact result.
struct SumOp {
  static double Calc(const double* a, int32_t n) {
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += a[j];
    return s;
  }
  // At most 2^31 elements of at most 2^31 each: the 64-bit sum is exact.
  static bool Calc(const int32_t* a, int32_t n, int32_t& r) {
    int64_t s = 0;
    for (int32_t j = 0; j < n; ++j) s += a[j];
    // On false r stays unwritten, and Evaluate reports the range error for that row.
    if (!fnelem::FitsInt(s)) return false;
    r = static_cast<int32_t>(s);
    return true;
  }
};
struct ProdOp {
  static double Calc(const double* a, int32_t n) {
    // Starting from a[0] relies on n >= 1; Evaluate reports an argument without elements first.
    double p = a[0];
    for (int32_t j = 1; j < n; ++j) p *= a[j];
    return p;
  }
  // A zero anywhere makes the product 0; without one no factor shrinks the
  // magnitude, so a partial product past 2^31 in magnitude is no Int, while
  // 2^31 itself may still become -2^31. The partial products stay exact.
  static bool Calc(const int32_t* a, int32_t n, int32_t& r) {
    // The zero scan has to come first: 65536, 65536, 0 would otherwise be refused at the partial
    // product 2^32 although the result is 0.
    for (int32_t j = 0; j < n; ++j)
      if (a[j] == 0) {
        r = 0;
        return true;
      }
    constexpr int64_t kLargest = int64_t{1} << 31;
    int64_t p = a[0];
    for (int32_t j = 1; j < n; ++j) {
      p *= a[j];
      // With p at most 2^31 in magnitude before a step, the next product is at most 2^62 and fits
      // 64 bits. The row 65536, 32768, -1 passes through 2^31 and ends at -2^31, a valid Int.
      if (p > kLargest || p < -kLargest) return false;
    }
    // Catches a final +2^31, which the bound in the loop lets through.
    if (!fnelem::FitsInt(p)) return false;
    r = static_cast<int32_t>(p);
    return true;
  }
};
struct MaxOp {
  template <class E>
  static E Calc(const E* a, int32_t n) {
    // Comparisons with NaN are false, so the position of a NaN matters: NaN, 1 gives NaN, while 1,
    // NaN, 2 gives 2. MinOp follows the same rule.
    E m = a[0];
    for (int32_t j = 1; j < n; ++j)
      if (a[j] > m) m = a[j];
    return m;
  }
};
struct MinOp {
  template <class E>
  static E Calc(const E* a, int32_t n) {
    E m = a[0];
    for (int32_t j = 1; j < n; ++j)
      if (a[j] < m) m = a[j];
    return m;
  }
};
struct MeanOp {
  template <class E>
  static double Calc(const E* a, int32_t n) {
    // Accumulates in double, so an Int row cannot overflow and 1, 2 averages to 1.5.
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += AsDouble(a[j]);
    return s / static_cast<double>(n);
  }
};
struct ArgMaxOp {
  template <class E>
  static int32_t Calc(const E* a, int32_t n) {
    // The strict comparison keeps the earliest index on a tie: 3, 7, 7 gives 1. The index counts
    // from 0 within the row.
    int32_t k = 0;
    for (int32_t j = 1; j < n; ++j)
      if (a[j] > a[k]) k = j;
    return k;
  }
};
struct ArgMinOp {
  template <class E>
  static int32_t Calc(const E* a, int32_t n) {
    // Ties resolve as in ArgMaxOp: 5, 2, 2 gives 1.
    int32_t k = 0;
    for (int32_t j = 1; j < n; ++j)
      if (a[j] < a[k]) k = j;
    return k;
  }
};
struct Norm2Op {
  template <class E>
  static double Calc(const E* a, int32_t n) {
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double x = AsDouble(a[j]);
      s += x * x;
    }
    return std::sqrt(s);
  }
};
struct ArgFindOp {
  template <class E>
  static int32_t Calc(const E* a, int32_t n, const E& v) {
    // Equality is exact and the first match wins: seeking 9 in 4, 9, 9 gives 1. A NaN equals
    // nothing, so seeking one gives -1.
    for (int32_t j = 0; j < n; ++j)
      if (a[j] == v) return j;
    return -1;
  }
};
struct NormPOp {
  // A Float order always goes through pow; the Int order 2 squares.
  template <class E>
  static double Calc(const E* a, int32_t n, double p) {
    // The magnitude is taken first because pow of a negative base with a fractional order is NaN.
    // For 3, -4 and order 1.0 the sum is 7, and so is the norm.
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += std::pow(std::fabs(AsDouble(a[j])), p);
    return std::pow(s, 1.0 / p);
  }
  // Chosen when the order argument holds Int elements. For 3, 4 and order 2 the squares add up to
  // 25, and the closing pow with exponent 0.5 gives 5.
  template <class E>
  static double Calc(const E* a, int32_t n, int32_t p) {
    const double order = static_cast<double>(p);
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double x = std::fabs(AsDouble(a[j]));
      s += p == 2 ? x * x : std::pow(x, order);
    }
    return std::pow(s, 1.0 / order);
  }
};

// Whether Op computes an Int row of E checked: Calc(row, n, result).
template <class Op, class E>
constexpr bool HasCheckedIntCalc = requires(const E* a, int32_t n, int32_t& r) {
  { Op::Calc(a, n, r) } -> std::same_as<bool>;
};

template <class R, class A>
using VynMonoFunVecBase_Arg1 = VynMonoFunWithMembers<VynMonoFunVecBase, R, A>;

template <class R, class A1, class A2>
using VynMonoFunVecBase_Arg2 = VynMonoFunWithMembers<VynMonoFunVecBase, R, A1, A2>;

// A one-argument reduction: Op over every row of Arg.
template <class Op, class R, class A>
class VynMonoFunVecRow final : public VynMonoFunVecBase_Arg1<R, A> {
 public:
  using Base = VynMonoFunVecBase_Arg1<R, A>;
  using Base::Base;

  // The last extent runs fastest, so row i starts at element i * n: an argument [2][3] gives two
  // results, one from elements 0 to 2 and one from elements 3 to 5.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const AData& a = *arguments[0];
    if (a.GetNumberOfElements() == 0) function->ReportUnsupportedArguments(call, arguments);
    // Must precede the reads below, since m and the element pointer r come from the result's new
    // shape.
    SetReducedDimensions(this->return_, a);
    const int32_t n = RowLength(a);
    AData& out = *this->return_->GetData();
    const int32_t m = out.GetNumberOfElements();
    auto* r = ElementsOf<ElementOf<R>>(out);
    const auto* in = ElementsOf<ElementOf<A>>(a);
    for (int32_t i = 0; i < m; ++i) {
      const auto* row = in + static_cast<int64_t>(i) * n;
      // Decided at compile time: Int sum and prod take the checked branch, while Float rows and
      // the other operations have no such Calc and assign directly.
      if constexpr (HasCheckedIntCalc<Op, ElementOf<A>>) {
        if (!Op::Calc(row, n, r[i])) fnelem::ReportIntResultOutOfRange(function);
      } else {
        r[i] = Op::Calc(row, n);
      }
    }
    return this->return_;
  }
};

// A reduction with a scalar second argument (the value sought, the order).
template <class Op, class R, class A, class P>
class VynMonoFunVecRowWith final : public VynMonoFunVecBase_Arg2<R, A, P> {
 public:
  using Base = VynMonoFunVecBase_Arg2<R, A, P>;
  using Base::Base;

  // Proceeds like VynMonoFunVecRow but hands element 0 of the second argument to every row.
  // Further elements of that argument are ignored; an empty one is reported because there is no
  // element 0 to read.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const AData& a = *arguments[0];
    if (a.GetNumberOfElements() == 0 || arguments[1]->GetNumberOfElements() == 0)
      function->ReportUnsupportedArguments(call, arguments);
    SetReducedDimensions(this->return_, a);
    const int32_t n = RowLength(a);
    AData& out = *this->return_->GetData();
    const int32_t m = out.GetNumberOfElements();
    auto* r = ElementsOf<ElementOf<R>>(out);
    const auto* in = ElementsOf<ElementOf<A>>(a);
    const ElementOf<P>& p = ElementsOf<ElementOf<P>>(*arguments[1])[0];
    for (int32_t i = 0; i < m; ++i) r[i] = Op::Calc(in + static_cast<int64_t>(i) * n, n, p);
    return this->return_;
  }
};

inline double Difference(double a, double b) { return a - b; }
// Int abscissae differ in 32-bit arithmetic, which wraps.
inline double Difference(int32_t a, int32_t b) {
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

// The trapezoidal integral of one row of n >= 2 samples.
template <class EY, class EX>
double SectionIntegral(const EY* y, const EX* x, int32_t n) {
  // The trapezoids are regrouped by sample: y[0] is weighted with the first half-width, an inner
  // y[k] with the sum of its two neighbouring half-widths, and the last sample with the last one.
  // For x = 0, 1, 3 and y = 2, 4, 6, h starts at 1, becomes 1.5 * 4 + 1 = 7, and the result is 1 *
  // 6 + 7 = 13. With n = 2 the loop does not run, and descending abscissae count negatively.
  double g = Difference(x[1], x[0]) * 0.5;
  double h = g * AsDouble(y[0]);
  for (int32_t k = 1; k <= n - 2; ++k) {
    const double next = Difference(x[k + 1], x[k]) * 0.5;
    h = (g + next) * AsDouble(y[k]) + h;
    g = next;
  }
  return g * AsDouble(y[n - 1]) + h;
}

// Raises the shape error with y's extents and, when withRow is set, the one-dimensional shape of
// rowLength as a second one. Callers rely on it not returning: the code after each check assumes
// that the check passed.
[[noreturn]] void ReportDimensions(VynFunction* function, AExpression3Gen* call, int32_t number, const AData& argument,
                                   const AData& y, int32_t rowLength, bool withRow) {
  const int32_t row[] = {rowLength, ADimensions::kTerminator};
  const AErrorInFunction_WrongDimensionalityOfArgument message(
      function, call, number, &argument, y.GetDimensions()->GetExtents().data(), withRow ? row : nullptr);
  message.Raise();
}

// "secint": the values y (Arg1) integrated over the abscissae x (Arg2), one
// integral per row of y.
template <class A1, class A2>
class VynMonoFunSecInt final : public VynMonoFunVecBase_Arg2<VynFloat, A1, A2> {
 public:
  using Base = VynMonoFunVecBase_Arg2<VynFloat, A1, A2>;
  using Base::Base;

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const AData& y = *arguments[0];
    const AData& x = *arguments[1];
    if (y.GetNumberOfElements() == 0 || x.GetNumberOfElements() == 0)
      function->ReportUnsupportedArguments(call, arguments);
    const int32_t n = RowLength(y);
    const int32_t xDims = x.GetDimensions()->GetDimensionCount();
    // A scalar y has no dimension to integrate along; testing it before the shape of x puts the
    // error on argument 1.
    if (y.GetDimensions()->GetDimensionCount() == 0) ReportDimensions(function, call, 1, y, y, n, false);
    // A one-dimensional x is shared by all rows and may be longer than a row, its surplus being
    // ignored; otherwise x must match y's shape exactly. For y of [4][10], x may be [10], [12] or
    // [4][10], but not [8] or a scalar.
    if (xDims == 1 ? RowLength(x) < n : !x.GetDimensions()->Equals(y.GetDimensions()->GetExtents()))
      ReportDimensions(function, call, 2, x, y, n, true);
    // SectionIntegral reads x[1], so rows of a single sample have to stop here.
    if (n < 2) {
      const AErrorInFunction_WrongDimensionalityOfArgument message(function, call, 1, nullptr, kSecIntOneSample);
      message.Raise();
    }
    SetReducedDimensions(this->return_, y);
    AData& out = *this->return_->GetData();
    const int32_t m = out.GetNumberOfElements();
    double* r = ElementsOf<double>(out);
    const auto* ys = ElementsOf<ElementOf<A1>>(y);
    const auto* xs = ElementsOf<ElementOf<A2>>(x);
    for (int32_t i = 0; i < m; ++i) {
      const int64_t offset = static_cast<int64_t>(i) * n;
      r[i] = SectionIntegral(ys + offset, xDims == 1 ? xs : xs + offset, n);
    }
    return this->return_;
  }
};

// "sum", "prod", "max", "min": the result has the argument's value type.
template <class Op>
void AddSameTypeSignatures(VynFunction* function) {
  // Keeping an Int result for Int arguments is what makes the range check of sum and prod
  // necessary.
  AddSignature<VynMonoFunVecRow<Op, VynFloat, VynFloat>>(function, "FloatFunction");
  AddSignature<VynMonoFunVecRow<Op, VynInt, VynInt>>(function, "IntFunction");
}
template <class Op, class R>
void AddFixedTypeSignatures(VynFunction* function, const char* floatName, const char* intName) {
  // R is the same for both argument types: the mean of Int values is a Float, and argmax of Float
  // values is an Int index.
  AddSignature<VynMonoFunVecRow<Op, R, VynFloat>>(function, floatName);
  AddSignature<VynMonoFunVecRow<Op, R, VynInt>>(function, intName);
}

}  // namespace

void SetReducedDimensions(VynValue* ret, const AData& argument) {
  const ADimensions* shape = argument.GetDimensions();
  // Edits a copy, so the argument keeps its shape. Writing the terminator over the last extent
  // ends the list one entry early: 4, 3 becomes 4, and a single extent becomes the empty list of a
  // scalar.
  std::vector<int32_t> extents = shape->GetExtents();
  const int32_t count = shape->GetDimensionCount();
  if (count > 0) extents[count - 1] = ADimensions::kTerminator;
  ret->GetData()->SetDimensions(extents.empty() ? nullptr : extents.data());
}

VynMonoFunVecBase::VynMonoFunVecBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {}
VynMonoFunVecBase::~VynMonoFunVecBase() = default;

// Expanded for the same list that declares the classes in the header. A new entry there also needs
// a handwritten constructor below, because the signatures differ per reduction.
#define FN_VEC_FUNCTION(Class, script, Register) \
  VYN_IMPLEMENT_CLASS(Class)                     \
  Class::~Class() = default;
#include "VynStd/FnVecFunctions.def"

// Supplies everything up to the constructor body; the braces after each use register the
// signatures.
#define FN_VEC_CONSTRUCTOR(Class)                                                  \
  Class::Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : VynFunVecOpr(owner, name, std::move(attributes))

FN_VEC_CONSTRUCTOR(VynFunVecSum) { AddSameTypeSignatures<SumOp>(this); }
FN_VEC_CONSTRUCTOR(VynFunVecProd) { AddSameTypeSignatures<ProdOp>(this); }
FN_VEC_CONSTRUCTOR(VynFunVecMax) { AddSameTypeSignatures<MaxOp>(this); }
FN_VEC_CONSTRUCTOR(VynFunVecMin) { AddSameTypeSignatures<MinOp>(this); }
FN_VEC_CONSTRUCTOR(VynFunVecMean) { AddFixedTypeSignatures<MeanOp, VynFloat>(this, "FloatFunction", "IntFunction"); }
FN_VEC_CONSTRUCTOR(VynFunVecArgMax) { AddFixedTypeSignatures<ArgMaxOp, VynInt>(this, "FloatFunction", "IntFunction"); }
FN_VEC_CONSTRUCTOR(VynFunVecArgMin) { AddFixedTypeSignatures<ArgMinOp, VynInt>(this, "FloatFunction", "IntFunction"); }
// The sought value has the element type of the row, so ArgFindOp compares without conversion.
FN_VEC_CONSTRUCTOR(VynFunVecArgFind) {
  AddSignature<VynMonoFunVecRowWith<ArgFindOp, VynInt, VynFloat, VynFloatVar>>(this, "FloatFunction");
  AddSignature<VynMonoFunVecRowWith<ArgFindOp, VynInt, VynInt, VynIntVar>>(this, "IntFunction");
  AddSignature<VynMonoFunVecRowWith<ArgFindOp, VynInt, VynString, VynStringVar>>(this, "StringFunction");
}
// The first type in each name is that of the values y, the second that of the abscissae x, which
// selects the Difference overload.
FN_VEC_CONSTRUCTOR(VynFunVecSecInt) {
  AddSignature<VynMonoFunSecInt<VynFloat, VynFloat>>(this, "FloatFloatFunction");
  AddSignature<VynMonoFunSecInt<VynFloat, VynInt>>(this, "FloatIntFunction");
  AddSignature<VynMonoFunSecInt<VynInt, VynInt>>(this, "IntIntFunction");
  AddSignature<VynMonoFunSecInt<VynInt, VynFloat>>(this, "IntFloatFunction");
}
// Without an order the norm is Euclidean through Norm2Op; with one, the order's type selects the
// NormPOp overload. All results are Float, also for Int rows.
FN_VEC_CONSTRUCTOR(VynFunVecVNorm) {
  AddFixedTypeSignatures<Norm2Op, VynFloat>(this, "Norm2FloatFunction", "Norm2IntFunction");
  AddSignature<VynMonoFunVecRowWith<NormPOp, VynFloat, VynFloat, VynVar>>(this, "NormFloatFloatFunction");
  AddSignature<VynMonoFunVecRowWith<NormPOp, VynFloat, VynFloat, VynIntVar>>(this, "NormFloatIntFunction");
  AddSignature<VynMonoFunVecRowWith<NormPOp, VynFloat, VynInt, VynVar>>(this, "NormIntFloatFunction");
  AddSignature<VynMonoFunVecRowWith<NormPOp, VynFloat, VynInt, VynIntVar>>(this, "NormIntIntFunction");
}
#undef FN_VEC_CONSTRUCTOR
