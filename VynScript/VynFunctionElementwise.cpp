#include "VynScript/VynFunctionElementwise.h"

VynMonoFunctionOnAllMembers1By1::VynMonoFunctionOnAllMembers1By1(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {}

VynMonoFunctionOnAllMembers1By1::~VynMonoFunctionOnAllMembers1By1() = default;

VynValue* VynMonoFunctionOnAllMembers1By1::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  if (arguments.empty()) return GetReturn();
  const std::vector<int32_t>& reference = arguments[0]->GetDimensions()->GetExtents();
  for (size_t i = 1; i < arguments.size(); ++i)
    if (!arguments[i]->GetDimensions()->Equals(reference)) function->ReportUnsupportedArguments(call, arguments);
  VynValue* ret = GetReturn();
  ret->GetData()->SetDimensions(reference.empty() ? nullptr : reference.data());
  EvaluateElements(arguments);
  return ret;
}
