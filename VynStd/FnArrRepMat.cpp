/*
 * Repeats a value into a larger one, either stacked along its first dimension or tiled in two
 * directions. Two signature templates, one for each form, only unpack their arguments and pass
 * them with Return's data to a shared routine that does not depend on the value class. Both
 * routines check the counts and the resulting size, then set the extents, then copy whole blocks
 * of elements. That order matters: the copies need the new extents, and refusals belong before
 * Return changes.
 */
#include "VynStd/FnArrRepMat.h"

#include <algorithm>
#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynFunRepMat)

namespace {

using namespace arrfn;

// The largest repeat count that keeps count * unit within the element range.
int64_t LargestRepeat(int64_t unit) { return kMaxElements / std::max<int64_t>(unit, 1); }

// Repeat copies of value stacked along its first dimension (a scalar makes a
// row of Repeat entries).
void EvaluateStack(const VynMonoFunction* signature, int64_t repeat, const AData& value, AData& out) {
  // Zero copies are allowed and give a first extent of 0; only negative counts are refused.
  if (repeat < 0) ReportIntRange(signature, 0, 0, std::nullopt);
  std::vector<int32_t> source = ExtentsOf(value);
  // Widened to 64 bits so that the multiplication by repeat cannot wrap before the size is
  // checked.
  std::vector<int64_t> extents(source.begin(), source.end());
  const int64_t first = extents.empty() ? 1 : extents[0];
  if (extents.empty())
    extents.push_back(repeat);
  else
    extents[0] *= repeat;
  const int64_t count = value.GetNumberOfElements();
  // For a 5 x 0 value the element count is 0 but the first extent still grows by 5 per copy, so
  // the limit is worked out from the larger of the two.
  if (!FitsElementRange(extents)) ReportIntRange(signature, 0, 0, LargestRepeat(std::max(count, first)));
  SetExtents(signature, out, extents);
  // A value without elements gives an empty result: nothing to copy.
  for (int64_t k = 0; k < repeat && count > 0; ++k)
    out.CopyElements(value.GetElements(), static_cast<int32_t>(k * count), 0, static_cast<int32_t>(count));
}

// value tiled rows times down and cols times across; a vector counts as a
// column.
void EvaluateTile(VynFunction* function, AExpression3Gen* call, const VynMonoFunction* signature, int64_t rows,
                  int64_t cols, const AData& value, AData& out) {
  if (rows < 0) ReportIntRange(signature, 0, 0, std::nullopt);
  if (cols < 0) ReportIntRange(signature, 1, 0, std::nullopt);
  const std::vector<int32_t> source = ExtentsOf(value);
  // Stacking takes a value of any number of dimensions, but tiling has only a down and an across
  // direction, so three or more are refused.
  if (source.size() > 2) AErrorInFunction_General(function, call, kRepMatDimensions, 0, nullptr).Raise();
  // Missing extents count as 1: a scalar is 1 x 1 and a vector of 3 is 3 x 1, so repeating the
  // vector across gives rows of equal entries.
  const int64_t r = source.size() >= 1 ? source[0] : 1;
  const int64_t c = source.size() >= 2 ? source[1] : 1;
  const int64_t height = rows * r;
  if (height > kMaxElements) ReportIntRange(signature, 0, 0, LargestRepeat(r));
  // Height is settled first because the limit for the column count depends on it: with height 4
  // and c 2, each further copy across costs 8 elements.
  const int64_t width = cols * c;
  if (width * std::max<int64_t>(height, 1) > kMaxElements)
    ReportIntRange(signature, 1, 0, LargestRepeat(c * std::max<int64_t>(height, 1)));
  SetExtents(signature, out, {height, width});
  // Row i of the result is source row i mod r, repeated across.
  for (int64_t i = 0; i < height && c > 0; ++i)
    for (int64_t j = 0; j < cols; ++j)
      out.CopyElements(value.GetElements(), static_cast<int32_t>(i * width + j * c), static_cast<int32_t>((i % r) * c),
                       static_cast<int32_t>(c));
}

template <class T>
T* CreateValueArgument(VynMonoFunction* signature) {
  // Value has the same class T as the Return of its signature, which lets the routines copy
  // elements without converting them.
  return CreateValueMember<T>(signature->GetArgList(), ACollectedStr::Get("Value"),
                              DeniedAttributes(AMemberAttributes::Const));
}

void CreateCount(VynMonoFunction* signature, const char* name) {
  CreateIntVarMember(signature->GetArgList(), ACollectedStr::Get(name), DeniedAttributes(AMemberAttributes::Const));
}

/// One repeat count over value class T.
template <class T>
class VynFunRepMatMono final : public VynMonoFunction {
 public:
  VynFunRepMatMono(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::NotDefined));
    // Repeat comes before Value, matching arguments[0] and arguments[1] below and the index 0 used
    // in the range reports.
    CreateCount(this, "Repeat");
    CreateValueArgument<T>(this);
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    EvaluateStack(this, ReadInt(*arguments[0]), *arguments[1], *return_->GetData());
    return return_;
  }

 private:
  T* return_;
};

/// Two repeat counts over value class T.
template <class T>
class VynFunRepMatMono2 final : public VynMonoFunction {
 public:
  VynFunRepMatMono2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::NotDefined));
    CreateCount(this, "RepeatRows");
    CreateCount(this, "RepeatCols");
    // Value is added last and so is arguments[2]; the two counts take the indices 0 and 1 that
    // EvaluateTile reports.
    CreateValueArgument<T>(this);
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    EvaluateTile(function, call, this, ReadInt(*arguments[0]), ReadInt(*arguments[1]), *arguments[2],
                 *return_->GetData());
    return return_;
  }

 private:
  T* return_;
};

}  // namespace

VynFunRepMat::VynFunRepMat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {AddSignature<VynFunRepMatMono<VynFloat>>(this, "FloatFunction"),
                 AddSignature<VynFunRepMatMono<VynInt>>(this, "IntFunction"),
                 AddSignature<VynFunRepMatMono<VynEnum>>(this, "EnumFunction"),
                 AddSignature<VynFunRepMatMono<VynObjectPtr>>(this, "ObjectPtrFunction"),
                 AddSignature<VynFunRepMatMono2<VynFloat>>(this, "Float2Function"),
                 AddSignature<VynFunRepMatMono2<VynInt>>(this, "Int2Function"),
                 AddSignature<VynFunRepMatMono2<VynEnum>>(this, "Enum2Function"),
                 AddSignature<VynFunRepMatMono2<VynObjectPtr>>(this, "ObjectPtr2Function")};
}
