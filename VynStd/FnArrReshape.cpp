#include "VynStd/FnArrReshape.h"

#include <algorithm>
#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynFunArrayReshape)

namespace {

using namespace arrfn;

// The product of the sizes, saturated just above the element range so that
// no number of entries can wrap it; a zero size makes it 0.
int64_t ProductOf(const std::vector<int64_t>& sizes) {
  int64_t product = 1;
  for (int64_t size : sizes)
    if (size == 0) return 0;
  for (int64_t size : sizes) product = std::min(product * size, kMaxElements + 1);
  return product;
}

// Gives out the elements of argument under the sizes; every refusal comes
// before out changes.
void EvaluateReshape(VynFunction* function, AExpression3Gen* call, const AData& argument, const AData& newSizes,
                     AData& out) {
  const int32_t n = newSizes.GetNumberOfElements();
  const int32_t* entries = ElementsOf<int32_t>(newSizes);
  std::vector<int64_t> sizes(entries, entries + n);
  for (int64_t size : sizes) {
    if (size < 0) AErrorInFunction_General(function, call, kNegativeSizes, 2, &newSizes).Raise();
  }
  if (ProductOf(sizes) != argument.GetNumberOfElements())
    AErrorInFunction_General(function, call, kSizesMismatch, 2, &newSizes).Raise();
  // An empty array may still name trailing sizes whose strides overflow.
  if (!FitsElementRange(sizes)) AErrorInFunction_General(function, call, kResultTooLarge, 2, &newSizes).Raise();
  SetExtents(function, out, sizes);
  CopyBlock(out, 0, argument);
}

/// "reshape" over value class T: Arg (any shape) and NewSizes (VynIntArray).
template <class T>
class VynMonoFunArrayReshape final : public VynMonoFunction {
 public:
  VynMonoFunArrayReshape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateReturnMember<T>(this, DeniedAttributes(AMemberAttributes::DesignVar));
    const int32_t open[] = {ADimensions::kOpen, ADimensions::kTerminator};
    return_->GetData()->SetDimensions(open);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), DeniedAttributes(AMemberAttributes::DesignVar));
    CreateIntArrayMember(GetArgList(), ACollectedStr::Get("NewSizes"), DeniedAttributes(AMemberAttributes::DesignVar));
  }
  VynValue* GetReturn() const override { return return_; }
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    EvaluateReshape(function, call, *arguments[0], *arguments[1], *return_->GetData());
    return return_;
  }

 private:
  T* return_;
};

template <class T>
VynMonoFunction* CreateReshape(VynFunction* function) {
  return AddSignature<VynMonoFunArrayReshape<T>>(function, VynValueStem<T>::kStem);
}

}  // namespace

VynFunArrayReshape::VynFunArrayReshape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInit(owner, name, std::move(attributes)) {
  signatures_ = {CreateReshape<VynObjectPtr>(this), CreateReshape<VynFloat>(this), CreateReshape<VynInt>(this),
                 CreateReshape<VynString>(this),    CreateReshape<VynFile>(this),  CreateReshape<VynEnum>(this)};
}
