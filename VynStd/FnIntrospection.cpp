/*
 * Answers questions about an argument itself: the name, complete name or class of the object
 * behind it, or its dimension count, extents and number of elements. Two signature templates do
 * the work, one for names and one for shapes. A reader struct or an enum value picks the variant,
 * and AddTypeSignatures registers each variant for the same six argument classes.
 */
#include "VynStd/FnIntrospection.h"

#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnTruth.h"

VYN_IMPLEMENT_CLASS(VynFunNameOf)
VYN_IMPLEMENT_CLASS(VynFunCompleteNameOf)
VYN_IMPLEMENT_CLASS(VynFunClassNameOf)
VYN_IMPLEMENT_CLASS(VynFunDimOf)
VYN_IMPLEMENT_CLASS(VynFunSizesOf)
VYN_IMPLEMENT_CLASS(VynFunNumElemOf)

const VynObject* FindNamedObject(const AData& argument, bool* several) {
  *several = false;
  // Data that is not an object pointer stands for the object that owns it. The result is null when
  // it has no owner.
  if (argument.GetTypeCode() != kAObjectPtrDataCode) return argument.GetOwner();
  // Three outcomes for object pointers: no element gives null, one element gives its object, which
  // may itself be null, and two or more give null with several set. The caller needs the flag to
  // tell the first case from the last.
  const int32_t n = argument.GetNumberOfElements();
  if (n >= 2) *several = true;
  return n == 1 ? ElementsOf<TObjectPtrData>(argument)[0].object : nullptr;
}

namespace {

// The three name functions differ in what they read of the object and in
// their two fixed texts.
struct ObjectName {
  static std::string Of(const VynObject& object) { return std::string(object.GetName().Str()); }
  static constexpr const char* kNone = "<NO NAME AVAILABLE FOR THIS EXPRESSION>";
  static constexpr const char* kSeveral = "<MULTIPLE NAMES AVAILABLE FOR THIS EXPRESSION>";
};
// Shares the fixed texts of ObjectName, so a change there changes both functions.
struct CompleteName {
  static std::string Of(const VynObject& object) { return GetCompleteName(&object); }
  static constexpr const char* kNone = ObjectName::kNone;
  static constexpr const char* kSeveral = ObjectName::kSeveral;
};
struct ClassName {
  static std::string Of(const VynObject& object) {
    const VynRuntimeClass* record = object.GetRuntimeClass();
    // An object without a class record gives an empty string, not the kNone text, which is kept
    // for arguments that name no object.
    return record ? record->ClassName : std::string();
  }
  static constexpr const char* kNone = "<NO CLASS NAME AVAILABLE FOR THIS EXPRESSION>";
  static constexpr const char* kSeveral = "<MULTIPLE CLASS NAMES AVAILABLE FOR THIS EXPRESSION>";
};

/// A name signature over argument class T. An argument that names no object
/// (an empty object pointer, a pointer to none, any computed result) gives
/// the no-object text: never the text of an earlier call.
template <class Reader, class T>
class VynMonoFunName final : public VynMonoFunction {
 public:
  VynMonoFunName(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateStringVarMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    // The two fixed texts are looked up once for each instantiation, at its first call, and reused
    // afterwards.
    static const ACollectedStr& none = ACollectedStr::Get(Reader::kNone);
    static const ACollectedStr& several = ACollectedStr::Get(Reader::kSeveral);
    bool isSeveral = false;
    const VynObject* object = FindNamedObject(*arguments[0], &isSeveral);
    // Element 0 is written on every call, whichever way the lookup ends, so no text of an earlier
    // call can remain. A found object takes precedence over both fixed texts.
    ElementsOf<ACollectedStr>(*return_->GetData())[0] =
        object ? ACollectedStr::Get(Reader::Of(*object)) : (isSeveral ? several : none);
    return return_;
  }

 private:
  VynValue* return_;
};

// Chooses at compile time what VynMonoFunShape returns. For an argument of shape 2 by 3 the three
// results are 2, the list {2, 3} and 6.
enum class Shape { kDimensions, kSizes, kElements };

/// A shape signature over argument class T: reads the argument's shape only.
template <Shape What, class T>
class VynMonoFunShape final : public VynMonoFunction {
 public:
  VynMonoFunShape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    // Only the sizes need an array; the other two results are one integer. This is a plain if, so
    // both branches are compiled for every variant, which works because return_ has the common
    // base type VynValue.
    if (What == Shape::kSizes)
      return_ = CreateValueMember<VynIntArray>(this, ACollectedStr::Get("Return"), SignatureAttributes());
    else
      return_ = CreateValueMember<VynIntVar>(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    // Only the shape and the element count of the argument are read, never its values, so one body
    // serves all argument classes.
    const ADimensions& shape = *arguments[0]->GetDimensions();
    AData& out = *return_->GetData();
    const int32_t n = shape.GetDimensionCount();
    if (What == Shape::kDimensions) {
      ElementsOf<int32_t>(out)[0] = n;
    } else if (What == Shape::kElements) {
      ElementsOf<int32_t>(out)[0] = arguments[0]->GetNumberOfElements();
    } else {
      // A scalar has no extents: an empty list, not a leftover number.
      const int32_t list[] = {n, ADimensions::kTerminator};
      // The list is resized on every call, before its elements are written, because its length
      // follows the current argument. A 2 by 3 argument needs 2 entries, a scalar none.
      out.SetDimensions(list);
      for (int32_t i = 0; i < n; ++i) ElementsOf<int32_t>(out)[i] = shape.GetExtents()[i];
    }
    return return_;
  }

 private:
  VynValue* return_;
};

// Takes a signature template with one open parameter, the argument class. The aliases below fix
// the first parameter of the two general templates so that they fit here.
template <template <class> class Signature>
void AddTypeSignatures(VynFunction* function) {
  // The class given here only decides which arguments a signature accepts. The functions can share
  // these signature names because each function object registers its own set.
  AddSignature<Signature<VynObjectPtr>>(function, "ObjectFunction");
  AddSignature<Signature<VynFloat>>(function, "FloatFunction");
  AddSignature<Signature<VynInt>>(function, "IntFunction");
  AddSignature<Signature<VynString>>(function, "StringFunction");
  AddSignature<Signature<VynEnum>>(function, "EnumFunction");
  AddSignature<Signature<VynFile>>(function, "FileFunction");
}

// One alias for each function, binding the reader or the shape variant and leaving the argument
// class open.
template <class T>
using NameSignature = VynMonoFunName<ObjectName, T>;
template <class T>
using CompleteNameSignature = VynMonoFunName<CompleteName, T>;
template <class T>
using ClassNameSignature = VynMonoFunName<ClassName, T>;
template <class T>
using DimSignature = VynMonoFunShape<Shape::kDimensions, T>;
template <class T>
using SizesSignature = VynMonoFunShape<Shape::kSizes, T>;
template <class T>
using NumElemSignature = VynMonoFunShape<Shape::kElements, T>;

}  // namespace

VynFunNameOf::VynFunNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddTypeSignatures<NameSignature>(this);
}
VynFunCompleteNameOf::VynFunCompleteNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddTypeSignatures<CompleteNameSignature>(this);
}
VynFunClassNameOf::VynFunClassNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  // The class reported is that of the object found at run time, not the argument class of the
  // signature that was chosen.
  AddTypeSignatures<ClassNameSignature>(this);
}
VynFunDimOf::VynFunDimOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  AddTypeSignatures<DimSignature>(this);
}
VynFunSizesOf::VynFunSizesOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  // The one function here whose Return changes its length from call to call.
  AddTypeSignatures<SizesSignature>(this);
}
VynFunNumElemOf::VynFunNumElemOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunInfo(owner, name, std::move(attributes)) {
  // The count comes from the argument's own GetNumberOfElements, not from multiplying the extents
  // here.
  AddTypeSignatures<NumElemSignature>(this);
}
