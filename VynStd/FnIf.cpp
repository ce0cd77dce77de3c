/*
 * Implements the elementwise conditional for every pairing of three condition classes with four
 * result classes. Select first works out from the three element counts how many elements the
 * result has, whose shape it takes and which arguments repeat. SelectByCondition then either
 * copies one result whole or fills Return element by element.
 */
#include "VynStd/FnIf.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnTruth.h"

VYN_IMPLEMENT_CLASS(VynFunIf)

namespace {

/// Which elements of the three arguments make up the result.
struct ASelection {
  // The defaults describe an empty result: no elements and the undefined shape. Select returns
  // them untouched when any argument is empty.
  int32_t count = 0;
  const AData* shape = nullptr;  // null: the undefined shape
  bool repeatCondition = false;
  bool repeat1 = false;
  bool repeat2 = false;
  /// Set when a single condition element picks one result whole.
  const AData* whole = nullptr;
};

// A single-element result repeats against the other; otherwise the smaller
// count wins. Then the condition: a single condition element picks a whole
// result, a shorter condition cuts the count to its own.
ASelection Select(const AData& condition, const AData& result1, const AData& result2) {
  const int32_t c = condition.GetNumberOfElements();
  const int32_t r1 = result1.GetNumberOfElements();
  const int32_t r2 = result2.GetNumberOfElements();
  ASelection s;
  if (c == 0 || r1 == 0 || r2 == 0) return s;
  // Taken when the counts are equal, 1 and 1 included, or when Result1 is the shorter one with at
  // least two elements. Counts 3 and 5 give 3 elements in the shape of Result1.
  if (r1 <= r2 && (r1 >= 2 || r1 == r2)) {
    s.count = r1;
    s.shape = &result1;
  } else if (r1 == 1) {
    s.count = r2;
    s.shape = &result2;
    // Counts 1 and 5 give 5 elements, and the single element of Result1 serves for each of them.
    s.repeat1 = true;
  } else if (r2 >= 2) {
    s.count = r2;
    s.shape = &result2;
  } else {
    s.count = r1;
    s.shape = &result1;
    s.repeat2 = true;
  }
  // Both results are single here, so the condition alone sets count and shape: 4 conditions give 4
  // elements. This test must come before the one for c == 1, which would otherwise turn a fully
  // scalar call into a whole copy.
  if (s.count == 1) {
    s.count = c;
    s.shape = &condition;
    s.repeat1 = s.repeat2 = true;
  } else if (c == 1) {
    // Count and shape no longer matter in this case, since the caller copies the chosen result as
    // it is. With Result1 of 1 element and Result2 of 5, a true condition gives 1 element and a
    // false one gives 5.
    s.repeatCondition = true;
  } else if (c < s.count) {
    // 2 conditions against 6 result elements give 2 elements in the shape of the condition. A
    // condition longer than the results leaves the count alone, and its surplus elements are not
    // read.
    s.count = c;
    s.shape = &condition;
  }
  return s;
}

/// The twelve signatures: a condition of class C and results of class R.
template <class C, class R>
class VynMonoFunIf final : public VynMonoFunction {
 public:
  VynMonoFunIf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateValueMember<R>(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<C>(GetArgList(), ACollectedStr::Get("Condition"), ArgumentAttributes());
    CreateValueMember<R>(GetArgList(), ACollectedStr::Get("Result1"), ArgumentAttributes());
    CreateValueMember<R>(GetArgList(), ACollectedStr::Get("Result2"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    SelectByCondition(*arguments[0], *arguments[1], *arguments[2]);
    return return_;
  }

 private:
  void SelectByCondition(const AData& condition, const AData& result1, const AData& result2) {
    using Element = fn::ElementType<R>;
    AData& out = *return_->GetData();
    const ASelection s = Select(condition, result1, result2);
    const auto* cond = ElementsOf<fn::ElementType<C>>(condition);
    if (s.repeatCondition) {
      out.CopyFrom(fn::IsTrue(cond[0]) ? result1 : result2);
      return;
    }
    // Return must have its new shape before its element pointer is taken. For an empty selection
    // the shape is undefined and the loop below does not run.
    out.SetDimensions(s.shape ? ExtentListOf(*s.shape) : nullptr);
    Element* target = ElementsOf<Element>(out);
    const Element* first = ElementsOf<Element>(result1);
    const Element* second = ElementsOf<Element>(result2);
    for (int32_t i = 0; i < s.count; ++i)
      target[i] = fn::IsTrue(cond[i]) ? first[s.repeat1 ? 0 : i] : second[s.repeat2 ? 0 : i];
  }

  R* return_;
};

// Adds four signatures for one condition class, named by joining the words: "Float" and
// "IntFunction" make "FloatIntFunction".
template <class C>
void AddConditionSignatures(VynFunction* function, const std::string& word) {
  AddSignature<VynMonoFunIf<C, VynFloat>>(function, (word + "FloatFunction").c_str());
  AddSignature<VynMonoFunIf<C, VynInt>>(function, (word + "IntFunction").c_str());
  AddSignature<VynMonoFunIf<C, VynString>>(function, (word + "StringFunction").c_str());
  AddSignature<VynMonoFunIf<C, VynEnum>>(function, (word + "EnumFunction").c_str());
}

}  // namespace

VynFunIf::VynFunIf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLogical(owner, name, std::move(attributes)) {
  AddConditionSignatures<VynFloat>(this, "Float");
  AddConditionSignatures<VynInt>(this, "Int");
  AddConditionSignatures<VynSwitch>(this, "Switch");
}
