#include "VynStd/FnArrMatrix.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_CLASS(VynFunEye)
VYN_IMPLEMENT_CLASS(VynFunOnes)
VYN_IMPLEMENT_CLASS(VynFunZeros)

namespace {

using namespace arrfn;

/// A signature of integer scalar counts and a Return of class R. Refusals
/// come before Return changes, so a refused call leaves the last result.
template <class R>
class ACountSignature : public VynMonoFunction {
 public:
  ACountSignature(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                  std::initializer_list<const char*> counts)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<R>(this, DeniedAttributes(AMemberAttributes::NotDefined));
    for (const char* count : counts)
      CreateIntVarMember(GetArgList(), ACollectedStr::Get(count), DeniedAttributes(AMemberAttributes::Const));
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  /// Gives Return the extents (rows, cols), every element value, then 1.0 on
  /// the diagonal when asked.
  VynValue* Fill(int64_t rows, int64_t cols, double value, bool diagonal) {
    AData& out = *return_->GetData();
    SetExtents(this, out, {rows, cols});
    double* elements = ElementsOf<double>(out);
    std::fill(elements, elements + rows * cols, value);
    if (diagonal)
      for (int64_t i = 0; i < std::min(rows, cols); ++i) elements[i * cols + i] = 1.0;
    return return_;
  }

 private:
  R* return_;
};

// The largest count that keeps other * count within the element range.
int64_t LargestCount(int64_t other) { return kMaxElements / std::max<int64_t>(other, 1); }

class VynFunEyeMono1 final : public ACountSignature<VynMatrix> {
 public:
  VynFunEyeMono1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ACountSignature(owner, name, std::move(attributes), {"NumberOfRows"}) {}
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const int64_t n = ReadInt(*arguments[0]);
    if (n < 1) ReportIntRange(this, 0, 1, std::nullopt);
    if (n * n > kMaxElements) ReportIntRange(this, 0, 1, 46340);  // 46340^2 < 2^31 <= 46341^2
    return Fill(n, n, 0.0, true);
  }
};

class VynFunEyeMono2 final : public ACountSignature<VynMatrix> {
 public:
  VynFunEyeMono2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : ACountSignature(owner, name, std::move(attributes), {"nRows", "nCols"}) {}
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const int64_t r = ReadInt(*arguments[0]);
    const int64_t c = ReadInt(*arguments[1]);
    if (r < 1) ReportIntRange(this, 0, 1, std::nullopt);
    // A zero column count is the empty r x 0 matrix; a negative one no shape.
    if (c < 0) ReportIntRange(this, 1, 0, std::nullopt);
    if (r * c > kMaxElements) ReportIntRange(this, 1, 0, LargestCount(r));
    return Fill(r, c, 0.0, true);
  }
};

/// "ones" and "zeros": a matrix of one value.
template <int Value>
class VynFunFilledMono1 final : public ACountSignature<std::conditional_t<Value == 1, VynFloat, VynMatrix>> {
  using Base = ACountSignature<std::conditional_t<Value == 1, VynFloat, VynMatrix>>;

 public:
  VynFunFilledMono1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : Base(owner, name, std::move(attributes), {"NumberOfRows", "NumberOfCols"}) {}
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const int64_t r = ReadInt(*arguments[0]);
    const int64_t c = ReadInt(*arguments[1]);
    if (r < 1) ReportIntRange(this, 0, 1, std::nullopt);
    if (c < 1) ReportIntRange(this, 1, 1, std::nullopt);
    if (r * c > kMaxElements) ReportIntRange(this, 1, 1, LargestCount(r));
    return this->Fill(r, c, Value, false);
  }
};

// The declared Return classes differ: VynFloat for "ones", VynMatrix for
// "zeros"; both results are matrices.
using VynFunOnesMono1 = VynFunFilledMono1<1>;
using VynFunZerosMono1 = VynFunFilledMono1<0>;

}  // namespace

VynFunEye::VynFunEye(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunEyeMono1>(this, "Function1"), AddSignature<VynFunEyeMono2>(this, "Function2")};
}

VynFunOnes::VynFunOnes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunOnesMono1>(this, "Function1")};
}

VynFunZeros::VynFunZeros(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunZerosMono1>(this, "Function1")};
}
