/*
 * Settles the shape of Return from the shapes of the call's arguments before element values are
 * computed. Evaluate compares, shapes and then calls EvaluateElements, while
 * CheckArgsAndShapeReturn stops after shaping and leaves the values to its caller.
 */
#include "VynScript/VynFunctionElementwise.h"

VynMonoFunctionOnAllMembers1By1::VynMonoFunctionOnAllMembers1By1(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {}

VynMonoFunctionOnAllMembers1By1::~VynMonoFunctionOnAllMembers1By1() = default;

VynValue* VynMonoFunctionOnAllMembers1By1::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  // Without arguments there is no reference shape, so Return goes back with its shape and elements
  // untouched.
  if (arguments.empty()) return GetReturn();
  const std::vector<int32_t>& reference = arguments[0]->GetDimensions()->GetExtents();
  for (size_t i = 1; i < arguments.size(); ++i)
    if (!arguments[i]->GetDimensions()->Equals(reference)) function->ReportUnsupportedArguments(call, arguments);
  VynValue* ret = GetReturn();
  // Must precede EvaluateElements: the one-argument subclass takes its loop count from Return's
  // data.
  ret->GetData()->SetDimensions(reference.empty() ? nullptr : reference.data());
  EvaluateElements(arguments);
  return ret;
}

VynMonoFunElemOprBase::VynMonoFunElemOprBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMonoFunction(owner, name, std::move(attributes)) {}

VynMonoFunElemOprBase::~VynMonoFunElemOprBase() = default;

void VynMonoFunElemOprBase::CheckArgsAndShapeReturn(VynValue* ret, VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments, bool allowRepetition) {
  const ADimensions* reference = nullptr;
  int32_t referenceCount = 0;
  for (const AData* argument : arguments) {
    const ADimensions* shape = argument->GetDimensions();
    const int32_t count = argument->GetNumberOfElements();
    // With repetition, counts 1, 3, 1 make the second argument replace the first as reference, and
    // the last passes as a single element.
    if (!reference || (allowRepetition && referenceCount < 2)) {
      reference = shape;
      referenceCount = count;
    } else if (!shape->Equals(reference->GetExtents()) && !(allowRepetition && count == 1)) {
      function->ReportUnsupportedArguments(call, arguments);
    }
  }
  // An empty argument list leaves no reference, and ret then gets null, just as for an undefined
  // shape.
  const std::vector<int32_t>* extents = reference ? &reference->GetExtents() : nullptr;
  ret->GetData()->SetDimensions(extents && !extents->empty() ? extents->data() : nullptr);
}
