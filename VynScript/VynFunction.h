#pragma once
/// Script functions as objects of the model tree. A function object
/// (VynFunction) is a folder whose VynMonoFunction members are its
/// signatures; each signature holds its declared arguments in a child folder
/// "ArgList" and computes a Return value member of its own. A call hands the
/// function the data of its evaluated arguments; the first signature that
/// accepts them computes Return, whose data the calling expression copies.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynScript/FunctionMembers.h"
#include "VynScript/Parser/ExpressionFunctionLink.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynPickI.h"

class AData;
class AExpression3Gen;
class VynValue;

/// The evaluated arguments of a call, one result data object each, in the
/// order of the source text. The calling expression owns list and data.
using ADataList = std::vector<const AData*>;

/// A cached list of the members of one class of a folder, in member order,
/// references replaced by their targets. Rebuilt when the folder's change
/// counter has moved since the last build; the folder owns it.
template <class T>
class VynMemberPick final : public VynPickI {
 public:
  explicit VynMemberPick(VynFolder* folder) : folder_(folder) { folder->AddPick(this); }
  /// The members, brought up to date first.
  const std::vector<T*>& Get() const {
    if (!built_ || stamp_ != folder_->GetChangeCounter()) const_cast<VynMemberPick*>(this)->Refresh();
    return items_;
  }
  void Refresh() override {
    items_.clear();
    for (VynObject* member : folder_->GetMembers()) {
      VynObject* object = member;
      if (object && object->IsRefObject()) object = object->GetReferenceTarget();
      if (!object || !object->IsKindOf(T::RuntimeClass())) continue;
      if (T* item = dynamic_cast<T*>(object)) items_.push_back(item);
    }
    stamp_ = folder_->GetChangeCounter();
    built_ = true;
  }

 private:
  VynFolder* folder_;
  std::vector<T*> items_;
  int32_t stamp_ = 0;
  bool built_ = false;
};

/// Common base of function objects, signatures and argument folders.
class VynFunctionBase : public VynFolder {
  VYN_RUNTIME_CLASS(VynFunctionBase)

  VynFunctionBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunctionBase() override;
};

/// The argument folder "ArgList" of one signature: its value members are the
/// declared arguments, in order.
class VynFunctionArgList : public VynFunctionBase {
  VYN_RUNTIME_CLASS(VynFunctionArgList)

  VynFunctionArgList(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunctionArgList() override;

  /// The declared arguments (value members, references resolved), in order.
  const std::vector<VynValue*>& GetArguments() const { return arguments_->Get(); }
  /// Appends the declared arguments joined by ", ": the type name and shape
  /// text when the argument's class is named like its data type, else the
  /// class name; then a blank and the argument's name.
  void ListArguments(std::string& text) const;
  std::string& GetDescriptionText(std::string& out, const VynObject* stopObject,
                                  const std::string& suffix) const override;

 private:
  VynMemberPick<VynValue>* arguments_;
};

class VynFunction;

/// One signature of a function. Subclasses create their Return value (a
/// member of the signature itself) and their arguments (members of ArgList)
/// in their constructors and implement GetReturn and Evaluate.
class VynMonoFunction : public VynFunctionBase {
  VYN_RUNTIME_CLASS(VynMonoFunction)

  /// Creates the argument folder "ArgList" (Denied, Const, Normal).
  VynMonoFunction(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunction() override;

  /// The Return value; null for a signature without one.
  virtual VynValue* GetReturn() const { return nullptr; }
  /// Computes Return from the actual argument data and returns it. The list
  /// has as many entries as the signature declares arguments, each accepted
  /// by the declared argument at its position; the framework does not copy
  /// them into the ArgList values.
  virtual VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments);

  VynFunctionArgList* GetArgList() const { return argList_; }
  const std::vector<VynValue*>& GetArguments() const { return argList_->GetArguments(); }
  /// True when the argument count matches and every declared argument takes
  /// its actual argument with the same element type and a matching shape.
  bool Accepts(const ADataList& arguments) const;

  /// The moment from which the signature's result may be computed; -1 none.
  TEvaluationMoment GetEvaluationMomentField() const { return evaluationMoment_; }
  void SetEvaluationMomentField(TEvaluationMoment moment) { evaluationMoment_ = moment; }

  /// The signature's class documentation after the object's: the
  /// MonoFunction element with its return class and arguments.
  void WriteClassML(std::ostream& os) const;
  std::string& GetDescriptionText(std::string& out, const VynObject* stopObject,
                                  const std::string& suffix) const override;

 private:
  TEvaluationMoment evaluationMoment_ = AMemberAttributes::NotDefinedDemand;
  VynFunctionArgList* argList_;
};

/// A callable function object: selects the first signature that accepts a
/// call's arguments, or raises AError_UnsupportedFunctionArgumentsList with
/// the list of its signatures.
class VynFunction : public VynFunctionBase, public AFunctionInterface {
  VYN_RUNTIME_CLASS(VynFunction)

  VynFunction(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunction() override;

  /// The signatures (VynMonoFunction members), in member order.
  const std::vector<VynMonoFunction*>& GetSignatures() const { return signatures_->Get(); }
  /// The first signature that accepts the arguments; throws the
  /// unsupported-arguments message (at the call's token) when none does.
  VynMonoFunction* SelectMonoFunction(AExpression3Gen* call, const ADataList& arguments);
  /// Raises the unsupported-arguments message for this function.
  [[noreturn]] void ReportUnsupportedArguments(AExpression3Gen* call, const ADataList& arguments) const;
  /// Calls the selected signature; answers its Return value.
  VynValue* EvaluateCall(AExpression3Gen* call, const ADataList& arguments);

  /// Appends the object to the extra dependency list unless it is there.
  void AddDependency(VynObject* object);
  const std::vector<VynObject*>& GetExtraDependencyList() const { return extraDependencies_; }
  /// One line per signature: eight blanks, the name, " ( ", the argument
  /// listing, " )" and a newline.
  void ListSignatures(std::string& text) const;

  TEvaluationMoment GetEvaluationMomentField() const { return evaluationMoment_; }
  void SetEvaluationMomentField(TEvaluationMoment moment) { evaluationMoment_ = moment; }

  /// A registration slot that forgets the object when it is destroyed, so
  /// that a registration function never hands out a deleted object.
  void SetRegistrationSlot(VynFunction** slot) { registrationSlot_ = slot; }

  // ---- AFunctionInterface ----
  VynObject* GetFunctionObject() override { return this; }
  TEvaluationMoment GetFunctionEvaluationMoment() const override { return evaluationMoment_; }
  /// The function's value members (their attribute moments) and signatures
  /// (their moment fields), in member order: what dates a call.
  std::vector<ExtraDependency> GetExtraDependencies() const override;
  void EvaluateDependencies(TEvaluationMoment moment, bool once, bool relink) override;
  void EvaluateMemberTree(TEvaluationMoment moment, bool once) override;
  const AData* Evaluate(AExpression3Gen* call, const std::vector<const AData*>& arguments) override;
  void AddRegisteredDependencies(VynValue* value) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

 private:
  TEvaluationMoment evaluationMoment_ = AMemberAttributes::NotDefinedDemand;
  VynMemberPick<VynMonoFunction>* signatures_;
  std::vector<VynObject*> extraDependencies_;
  /// The same objects, so that a function that finds thousands of values
  /// (a search) adds each in constant time.
  std::unordered_set<const VynObject*> extraDependencySet_;
  VynFunction** registrationSlot_ = nullptr;
};

/// Creates a signature of class Signature as the next member of function,
/// with the attributes of built-in signatures and stamped with the record of
/// VynMonoFunction, as every built-in signature is.
template <class Signature>
Signature* AddSignature(VynFunction* function, const char* name) {
  auto* signature = new Signature(function, ACollectedStr::Get(name), SignatureAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  return signature;
}
