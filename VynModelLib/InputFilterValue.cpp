/*
 * Fills a target value from a source of the same element count, through a linear filter when one
 * is given, and by plain copy otherwise or when the filter gives nothing usable.
 */
#include "VynModelLib/InputFilterValue.h"

#include <algorithm>

#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnFilter.h"

void FilterValueInto(const VynFloat* source, VynFloat* target, VynFunLinFilterBase* filter, int32_t dimension,
                     const char* sizeMessage) {
  using M = AMemberAttributes;
  if (!source || !target) return;
  const AData& in = *source->GetData();
  AData& out = *target->GetData();
  // Both copies below run over the target's count, so a size mismatch or a source without double
  // data leaves the target untouched.
  if (in.GetNumberOfElements() != out.GetNumberOfElements() || !in.GetDoubleData()) return;
  if (filter && in.GetNumberOfElements() > 0) {
    auto* signature = dynamic_cast<VynMonoFunction*>(filter->FindMemberByName(ACollectedStr::Get("FilterFun1")));
    VynIntVar temp(nullptr, ACollectedStr::Get("TEMP"), AMemberAttributes(M::Denied, M::Const, M::Normal));
    temp.GetData()->SetInt(dimension, 0);
    VynValue* result =
        signature ? VynFunLinFilterBase::FilterAlongDimension(signature, in, temp.GetData(), nullptr, nullptr, filter)
                  : nullptr;
    const AData* filtered = result ? result->GetData() : nullptr;
    if (filtered && filtered->GetDoubleData() && filtered->GetNumberOfElements() == out.GetNumberOfElements()) {
      std::copy_n(filtered->GetDoubleData(), out.GetNumberOfElements(), out.GetDoubleData());
      return;
    }
    // Also reached when FilterFun1 is missing or the result has no double data; the plain copy
    // then follows.
    VynErrorInObject_IncompleteCppCodedError(target, sizeMessage, 4).Report();
  }
  std::copy_n(in.GetDoubleData(), out.GetNumberOfElements(), out.GetDoubleData());
}
