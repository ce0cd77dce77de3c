#pragma once
/// The link functions: "OsmiraLinkOf" gives an HTML link to the object the
/// argument names in the model tree, "VynScriptLinkOf" a link to the place in
/// the model files where it is defined. Their signature template is also the
/// base of the "strlink" signatures (FnString.h).

#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/StdPlaceholders.h"

class VynFunOsmiraLinkOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunOsmiraLinkOf)
  VynFunOsmiraLinkOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunVynScriptLinkOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunVynScriptLinkOf)
  VynFunVynScriptLinkOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

/// The fixed answers of the link signatures.
inline constexpr const char* kNoLinkText = "<NO LINK AVAILABLE FOR THIS EXPRESSION>";
inline constexpr const char* kMultipleLinksText = "<MULTIPLE LINKS AVAILABLE FOR THIS EXPRESSION>";

/// One link signature: "Arg" of value class T, and for N = 1 a second
/// argument "LinkText" whose first element, when there is one, is the visible
/// text. Return is a single string.
template <class T, int N>
class VynMonoFunOsmiraLinkOf : public VynMonoFunction {
 public:
  VynMonoFunOsmiraLinkOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateStringVarMember(this, ACollectedStr::Get("Return"), SignatureAttributes());
    DocumentReturnMember(return_);
    CreateValueMember<T>(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
    if (N == 1) CreateStringMember(GetArgList(), ACollectedStr::Get("LinkText"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  /// A value's own data leads to the value, object-pointer data to the one
  /// object it holds; everything else has no link.
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const AData& argument = *arguments[0];
    const ACollectedStr* linkText = nullptr;
    if (N == 1 && arguments[1]->GetNumberOfElements() > 0) linkText = &ElementsOf<ACollectedStr>(*arguments[1])[0];
    ACollectedStr result;
    if (argument.GetTypeCode() == kAObjectPtrDataCode) {
      // An empty pointer array names nothing: the no-link text, never the
      // previous call's answer.
      const int n = argument.GetNumberOfElements();
      if (n == 0)
        result = GetNoLinkText();
      else if (n >= 2)
        result = ACollectedStr::Get(kMultipleLinksText);
      else
        result = GetLinkTextOfObject(ElementsOf<TObjectPtrData>(argument)[0].object, linkText);
    } else if (const VynValue* owner = argument.GetOwner()) {
      result = GetLinkTextOfObject(owner, linkText);
    } else {
      result = GetLinkTextOfData(argument, linkText);
    }
    ElementsOf<ACollectedStr>(*return_->GetData())[0] = result;
    return return_;
  }

  /// The link for data without owner; here always the no-link text.
  virtual ACollectedStr GetLinkTextOfData(const AData& data, const ACollectedStr* linkText) const {
    (void)data;
    (void)linkText;
    return GetNoLinkText();
  }
  /// The model-tree link to the object ("nullptr" for none).
  virtual ACollectedStr GetLinkTextOfObject(const VynObject* object, const ACollectedStr* linkText) const {
    return MakeModelTreeLink(object, linkText);
  }
  virtual ACollectedStr GetNoLinkText() const { return ACollectedStr::Get(kNoLinkText); }

 protected:
  static ACollectedStr MakeModelTreeLink(const VynObject* object, const ACollectedStr* linkText);
  static ACollectedStr MakeDefinitionLink(const VynObject* object, const ACollectedStr* linkText);

 private:
  VynStringVar* return_;
};

/// The "VynScriptLinkOf" signature: the link goes to the object's definition.
template <class T, int N>
class VynMonoFunVynScriptLinkOf final : public VynMonoFunOsmiraLinkOf<T, N> {
 public:
  using VynMonoFunOsmiraLinkOf<T, N>::VynMonoFunOsmiraLinkOf;
  ACollectedStr GetLinkTextOfObject(const VynObject* object, const ACollectedStr* linkText) const override {
    return VynMonoFunOsmiraLinkOf<T, N>::MakeDefinitionLink(object, linkText);
  }
};

/// Creates the twelve signatures of a link function, one- and two-argument
/// forms of the six value types, with the template Signature<T, N>.
template <template <class, int> class Signature>
void AddLinkSignatures(VynFunction* function) {
  AddSignature<Signature<VynObjectPtr, 0>>(function, "ObjectFunction1");
  AddSignature<Signature<VynFloat, 0>>(function, "FloatFunction1");
  AddSignature<Signature<VynInt, 0>>(function, "IntFunction1");
  AddSignature<Signature<VynString, 0>>(function, "StringFunction1");
  AddSignature<Signature<VynEnum, 0>>(function, "EnumFunction1");
  AddSignature<Signature<VynFile, 0>>(function, "FileFunction1");
  AddSignature<Signature<VynObjectPtr, 1>>(function, "ObjectFunction2");
  AddSignature<Signature<VynFloat, 1>>(function, "FloatFunction2");
  AddSignature<Signature<VynInt, 1>>(function, "IntFunction2");
  AddSignature<Signature<VynString, 1>>(function, "StringFunction2");
  AddSignature<Signature<VynEnum, 1>>(function, "EnumFunction2");
  AddSignature<Signature<VynFile, 1>>(function, "FileFunction2");
}

/// The rendered links, shared by every instance of the template.
ACollectedStr MakeModelTreeLinkText(const VynObject* object, const ACollectedStr* linkText);
ACollectedStr MakeDefinitionLinkText(const VynObject* object, const ACollectedStr* linkText);

template <class T, int N>
ACollectedStr VynMonoFunOsmiraLinkOf<T, N>::MakeModelTreeLink(const VynObject* object, const ACollectedStr* linkText) {
  return MakeModelTreeLinkText(object, linkText);
}

template <class T, int N>
ACollectedStr VynMonoFunOsmiraLinkOf<T, N>::MakeDefinitionLink(const VynObject* object, const ACollectedStr* linkText) {
  return MakeDefinitionLinkText(object, linkText);
}
