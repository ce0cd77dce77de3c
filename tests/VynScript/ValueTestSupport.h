#pragma once
// Small expression nodes and declaration scopes for the value tests: a
// constant, an expression that reads other values (their sum), and scopes
// and elements that say what the model text assigns.

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "VynScript/NameScope.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/VynValueBasic.h"

namespace valuetest {

inline AMemberAttributes Attrs(TEvaluationMoment moment, TInitialisation initialisation = AMemberAttributes::Optional) {
  return AMemberAttributes(initialisation, moment, AMemberAttributes::Normal);
}

/// A scalar float value in owner, with its record stored as factories do.
inline VynFloat* MakeScalar(VynFolder* owner, const char* name, TEvaluationMoment moment,
                            TInitialisation initialisation = AMemberAttributes::Optional) {
  static constexpr int32_t kScalar[] = {-2};
  auto* value = new VynFloat(owner, ACollectedStr(name), Attrs(moment, initialisation), kScalar);
  value->SetRuntimeClass(VynFloat::RuntimeClass());
  return value;
}

inline double Scalar(const VynValue* value) {
  double number = 0.0;
  value->GetData()->GetDouble(number, 0);
  return number;
}

/// Writes a number into element 0 of the target's data when evaluated; its
/// moment is Const, its reason the target itself (a literal).
class ConstExpr : public AExpression3Gen {
 public:
  ConstExpr(VynValue* target, double number, const AToken* token = nullptr)
      : AExpression3Gen(nullptr, nullptr, token), target_(target), number_(number) {}
  void Print(std::ostream& os) const override { os << number_ << ' '; }
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment) override {
    reason = {target_, AEvalReason::kOwnValue};
    return AMemberAttributes::Const;
  }
  void Evaluate(TEvaluationMoment, bool, bool) override {
    ++evaluations;
    target_->GetData()->SetDouble(number_, 0);
  }
  void EvaluatePreprocessor() override { Evaluate(AMemberAttributes::PreprocVar, true, false); }
  void LinkIds(bool tolerant) override { linkFlags.push_back(tolerant); }
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}

  int evaluations = 0;
  std::vector<bool> linkFlags;

 private:
  VynValue* target_;
  double number_;
};

/// The target becomes the sum of the sources' element 0 plus a constant.
/// Reads like identifiers: the moment is the latest valid moment of the
/// sources (first strictly later wins), the reason the source, kind 3.
/// Every evaluation appends the target's name to log.
class SumExpr : public AExpression3Gen {
 public:
  SumExpr(VynValue* target, std::vector<VynValue*> sources, std::vector<std::string>* log = nullptr,
          const AToken* token = nullptr)
      : AExpression3Gen(nullptr, nullptr, token), target_(target), sources_(std::move(sources)), log_(log) {}
  void Print(std::ostream& os) const override { os << "sum"; }
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override {
    TEvaluationMoment latest = AMemberAttributes::SysConst;
    for (VynValue* source : sources_) {
      AEvalReason ignored;
      const TEvaluationMoment m = source->GetValidEvaluationMoment(ignored, moment);
      if (m > latest || reason.kind == AEvalReason::kNone) {
        latest = std::max(latest, m);
        reason = {source, AEvalReason::kReferencedObject};
      }
    }
    return latest;
  }
  TEvaluationMoment GetFunctionMoment() const override { return functionMoment; }
  void Evaluate(TEvaluationMoment moment, bool once, bool) override {
    double sum = offset;
    for (VynValue* source : sources_) {
      if (reevaluateSources) source->Evaluate(moment, once);
      sum += Scalar(source);
    }
    target_->GetData()->SetDouble(sum, 0);
    if (log_) log_->push_back(target_->GetName().CStr());
  }
  void LookUpDependencies(VynValue* value) override {
    for (VynValue* source : sources_) value->AddDependencyAndUpdateSource(source);
  }
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override {
    ++circularChecks;
    for (VynValue* source : sources_) source->CheckCircularExpression(chain, counting, skipUnlinked);
  }

  double offset = 0.0;
  TEvaluationMoment functionMoment = kMomentNone;
  bool reevaluateSources = false;
  int circularChecks = 0;

 private:
  VynValue* target_;
  std::vector<VynValue*> sources_;
  std::vector<std::string>* log_;
};

/// An element of model text: what it assigns and which marks it carries.
class ValueElement : public ANameScopeElement {
 public:
  explicit ValueElement(const AToken* token = nullptr) : token(token) {}
  const AToken* GetToken() const override { return token; }
  bool HasAssignedContent() const override { return hasContent; }
  const AToken* GetContentToken() const override { return contentToken; }
  AExpression3Gen* GetAssignedExpression() const override { return expression; }
  bool IsDefaultAssignment() const override { return isDefault; }
  bool IsObligatory() const override { return obligatory; }
  bool Covers(const ANameScope* scope) const override {
    return std::find(covered.begin(), covered.end(), scope) != covered.end();
  }

  const AToken* token;
  const AToken* contentToken = nullptr;
  bool hasContent = false;
  AExpression3Gen* expression = nullptr;
  bool isDefault = false;
  bool obligatory = false;
  std::vector<const ANameScope*> covered;
};

/// A declaration scope.
class ValueScope : public ANameScope {
 public:
  VynObject* GetBoundObject() const override { return bound; }
  ANameScopeElement* GetInitialiserElement() const override { return initialiser; }
  AExpression3Gen* AssignedExpression() const override { return expression; }
  const AToken* GetAssignedExpressionToken() const override { return expression ? expression->GetToken() : nullptr; }
  void LinkAssignedExpression(int32_t) override {}
  void RegisterMember(VynObject*) override {}
  void CloseMemberRegistration() override {}
  void CollectDeclarationsAt(std::vector<VynObject*>&, VynObject*, const char*, int32_t) override {}
  ANameScopeElement* GetAssignmentRecord() const override { return record; }
  ANameScopeElement* GetAssignmentElement() const override { return assignmentElement; }
  bool HasObligatoryElement() const override { return obligatoryElement; }
  bool HasFolderBody() const override { return folderBodyToken != nullptr; }
  const AToken* GetFolderBodyToken() const override { return folderBodyToken; }
  ANameScope* FindSubScope(const ACollectedStr& name) const override {
    const auto found = subScopes.find(name.CStr());
    return found == subScopes.end() ? nullptr : found->second;
  }
  void BindObject(VynObject* object) override { bound = object; }

  VynObject* bound = nullptr;
  AExpression3Gen* expression = nullptr;
  ANameScopeElement* record = nullptr;
  ANameScopeElement* assignmentElement = nullptr;
  /// The element whose declaration constructs the object; none for a
  /// member that class code made.
  ANameScopeElement* initialiser = nullptr;
  bool obligatoryElement = false;
  const AToken* folderBodyToken = nullptr;
  std::map<std::string, ANameScope*> subScopes;
};

}  // namespace valuetest
