/*
 * Tests whether all elements of a condition are true, reports once if not, and hands the condition
 * back as the result. One base class adds eight signatures, four condition classes each with and
 * without a user message, and the four public functions differ only in the kind number they pass
 * to it. A signature that finds a false element calls back into its function object, whose kind
 * selects the message class. The condition is copied to Return before it is tested, so Return
 * already holds it when the report is made.
 */
#include "VynStd/FnAssert.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnTruth.h"

VYN_IMPLEMENT_CLASS(VynFunAssertion)
VYN_IMPLEMENT_CLASS(VynFunAssert)
VYN_IMPLEMENT_CLASS(VynFunExpect)
VYN_IMPLEMENT_CLASS(VynFunWarn)
VYN_IMPLEMENT_CLASS(VynFunNotice)

namespace {

/// One assertion signature over condition class T; with UserMessage it
/// takes a single string "User message" after the condition.
template <class T, bool UserMessage>
class VynMonoFunctionAssertT final : public VynMonoFunction {
 public:
  VynMonoFunctionAssertT(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateValueMember<T>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
    // Added after the condition, so the message is arguments[1]; signatures without it must not
    // read that index.
    if (UserMessage) CreateStringVarMember(GetArgList(), ACollectedStr::Get("User message"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  // Every element is copied and tested; one report however many fail.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    using Element = fn::ElementType<T>;
    AData& out = *return_->GetData();
    out.CopyFrom(*arguments[0]);
    const Element* elements = ElementsOf<Element>(out);
    bool failed = false;
    // The test stands before || failed, so it runs for later elements too. The flag never goes
    // back to false: 1, 0, 0 ends in one report. An empty condition runs no iteration and passes.
    for (int i = 0; i < out.GetNumberOfElements(); ++i) failed = !fn::IsTrue(elements[i]) || failed;
    if (failed) {
      // The text points into the string held by the argument and is handed on without a copy here.
      // A null pointer stands for no user message.
      const char* text = UserMessage ? ElementsOf<ACollectedStr>(*arguments[1])[0].CStr() : nullptr;
      // The cast is unchecked and holds because these signatures are added only by the
      // VynFunAssertion constructor; adding one to another kind of function would break it.
      static_cast<const VynFunAssertion*>(function)->ReportFailure(call, text);
    }
    return return_;
  }

 private:
  T* return_;
};

}  // namespace

// The kind must be one of the numbers ReportFailure switches on. It is stored before the
// signatures are added and selects the message class, not the test.
VynFunAssertion::VynFunAssertion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t kind)
    : VynFunction(owner, name, std::move(attributes)), kind_(kind) {
  AddSignature<VynMonoFunctionAssertT<VynInt, false>>(this, "MonoFunctionInt");
  AddSignature<VynMonoFunctionAssertT<VynFloat, false>>(this, "MonoFunctionFloat");
  AddSignature<VynMonoFunctionAssertT<VynSwitch, false>>(this, "MonoFunctionSwitch");
  AddSignature<VynMonoFunctionAssertT<VynString, false>>(this, "MonoFunctionString");
  AddSignature<VynMonoFunctionAssertT<VynInt, true>>(this, "MonoFunctionIntUserMsg");
  AddSignature<VynMonoFunctionAssertT<VynFloat, true>>(this, "MonoFunctionFloatUserMsg");
  AddSignature<VynMonoFunctionAssertT<VynSwitch, true>>(this, "MonoFunctionSwitchUserMsg");
  AddSignature<VynMonoFunctionAssertT<VynString, true>>(this, "MonoFunctionStringUserMsg");
}

VynFunAssertion::~VynFunAssertion() = default;

void VynFunAssertion::ReportFailure(AExpression3Gen* call, const char* userText) const {
  // Kinds 0 and 1 share a message class and differ only in its last flag. Any number without a
  // case of its own is reported as a notice, so a new kind needs its case here.
  switch (kind_) {
    case 0:
      AErrorInFunction_AssertErrrorMsg(this, call, nullptr, userText, true).Report();
      break;
    case 1:
      AErrorInFunction_AssertErrrorMsg(this, call, nullptr, userText, false).Report();
      break;
    case 2:
      AErrorInFunction_AssertWarningMsg(this, call, nullptr, userText).Report();
      break;
    default:
      AErrorInFunction_AssertNoticeMsg(this, call, nullptr, userText).Report();
      break;
  }
}

// The constants 0 to 3 in these constructors are the only link between a function and its message,
// and have to stay in step with the switch in ReportFailure.
VynFunAssert::VynFunAssert(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunAssertion(owner, name, std::move(attributes), 0) {}
VynFunExpect::VynFunExpect(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunAssertion(owner, name, std::move(attributes), 1) {}
VynFunWarn::VynFunWarn(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunAssertion(owner, name, std::move(attributes), 2) {}
VynFunNotice::VynFunNotice(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunAssertion(owner, name, std::move(attributes), 3) {}
