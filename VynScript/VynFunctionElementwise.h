#pragma once
/// Signatures that apply one operation to every element of their arguments:
/// all arguments must have exactly the same shape (no broadcasting), Return
/// takes that shape, and the subclass fills its elements. A new element-wise
/// family is one instance of VynMonoFunctionOnAllMembers1By1_1Arg per
/// accepted argument class.

#include <string>

#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueBasic.h"

/// The extent list of data for AData::SetDimensions: null for the
/// undefined shape.
inline const int32_t* ExtentListOf(const AData& data) {
  const std::vector<int32_t>& extents = data.GetDimensions()->GetExtents();
  return extents.empty() ? nullptr : extents.data();
}

/// The element block of data, typed. Call only with the data's own element
/// type; an empty block may be null.
template <class Element>
const Element* ElementsOf(const AData& data) {
  return static_cast<const Element*>(data.GetElements());
}
template <class Element>
Element* ElementsOf(AData& data) {
  return static_cast<Element*>(data.GetElements());
}

/// Base of element-by-element signatures.
class VynMonoFunctionOnAllMembers1By1 : public VynMonoFunction {
 public:
  VynMonoFunctionOnAllMembers1By1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunctionOnAllMembers1By1() override;

  /// Checks that every argument has the first one's extent list (else the
  /// unsupported-arguments message of the function), gives Return that shape
  /// and lets EvaluateElements fill it.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;
  /// Writes every element of Return's data, which already has the arguments'
  /// shape; element i corresponds to element i of every argument.
  virtual void EvaluateElements(const ADataList& arguments) = 0;
};

/// The one-argument element-wise signature: Return (class ResultValue,
/// elements ResultElement) gets Kernel of each element of "Arg" (class
/// ArgValue, elements ArgElement).
template <class ResultElement, class ResultValue, class ArgElement, class ArgValue, ResultElement (*Kernel)(ArgElement)>
class VynMonoFunctionOnAllMembers1By1_1Arg : public VynMonoFunctionOnAllMembers1By1 {
 public:
  VynMonoFunctionOnAllMembers1By1_1Arg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunctionOnAllMembers1By1(owner, name, std::move(attributes)) {
    return_ = CreateValueMember<ResultValue>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<ArgValue>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  }

  VynValue* GetReturn() const override { return return_; }

  void EvaluateElements(const ADataList& arguments) override {
    AData& out = *return_->GetData();
    const int n = out.GetNumberOfElements();
    ResultElement* result = ElementsOf<ResultElement>(out);
    const ArgElement* in = ElementsOf<ArgElement>(*arguments[0]);
    for (int i = 0; i < n; ++i) result[i] = Kernel(in[i]);
  }

 private:
  ResultValue* return_;
};

/// A signature of two arguments, of classes A1 and A2, with an Int result
/// (the logical and comparison functions): the members every such signature
/// declares; the derived class computes the result.
template <class A1, class A2>
class VynMonoFunctionIntOf2 : public VynMonoFunction {
 public:
  VynMonoFunctionIntOf2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateIntMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<A1>(GetArgList(), ACollectedStr::Get("Arg1"), ArgumentAttributes());
    CreateValueMember<A2>(GetArgList(), ACollectedStr::Get("Arg2"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  VynInt* return_;
};

/// Base of the two-argument element-wise signatures (and of the cross
/// product): the shape rule they share.
class VynMonoFunElemOprBase : public VynMonoFunction {
 public:
  VynMonoFunElemOprBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunElemOprBase() override;

  /// The shape rule: in call order an argument becomes the reference when
  /// there is none yet, or when repetition is allowed and the reference has
  /// fewer than two elements; every other argument must have exactly the
  /// reference shape or, with repetition, a single element, else the
  /// function's unsupported-arguments message is thrown. ret's data then
  /// takes the reference shape.
  static void CheckArgsAndShapeReturn(VynValue* ret, VynFunction* function, AExpression3Gen* call,
                                      const ADataList& arguments, bool allowRepetition);
};

/// A signature over Base whose members are made in this order: "Return" of
/// class R (documented as the return value), then one argument per class of
/// A in the argument folder, named "Arg" when there is one and "Arg1",
/// "Arg2", ... otherwise. The subclass computes Return.
template <class Base, class R, class... A>
class VynMonoFunWithMembers : public Base {
 public:
  VynMonoFunWithMembers(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : Base(owner, name, std::move(attributes)) {
    return_ = NewMember<R>(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
    int index = 0;
    (CreateArgument<A>(++index), ...);
  }
  VynValue* GetReturn() const override { return return_; }

 protected:
  R* return_;

 private:
  template <class T>
  void CreateArgument(int index) {
    const std::string name = sizeof...(A) == 1 ? std::string("Arg") : "Arg" + std::to_string(index);
    NewMember<T>(this->GetArgList(), ACollectedStr::Get(name.c_str()), ArgumentAttributes());
  }
};

/// A two-argument element-wise signature: Return of class R, then Arg1 (A1)
/// and Arg2 (A2).
template <class R, class A1, class A2>
using VynMonoFunElemOprBaseArg2 = VynMonoFunWithMembers<VynMonoFunElemOprBase, R, A1, A2>;
