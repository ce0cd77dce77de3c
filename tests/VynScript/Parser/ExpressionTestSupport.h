#pragma once
// Small pieces for the expression tests: name scopes the nodes can ask, a
// node that only holds a result, and the text of the message an action
// throws.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/ScriptMessages.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"

namespace exprtest {

/// A name scope: a token, the object its record designates, its mentions,
/// an assigned expression and a parent for the printed path.
class FakeScope : public AExpressionScope {
 public:
  explicit FakeScope(const char* name, const AToken* token = nullptr, VynObject* object = nullptr)
      : name_(name), token_(token), object_(object) {}
  const AToken* GetToken() const override { return token_; }
  VynObject* GetRecordObject() const override { return object_; }
  int32_t GetMentionCount() const override { return static_cast<int32_t>(mentions.size()); }
  const AExpressionScope* GetMention(int32_t index) const override { return mentions[index]; }
  AExpression3Gen* GetAssignedExpression() const override { return assigned; }
  const AExpressionScope* GetParentScope() const override { return parent; }
  const char* GetName() const override { return name_.c_str(); }

  void SetObject(VynObject* object) { object_ = object; }

  std::vector<const AExpressionScope*> mentions;
  AExpression3Gen* assigned = nullptr;
  const AExpressionScope* parent = nullptr;

 private:
  std::string name_;
  const AToken* token_;
  VynObject* object_;
};

/// A node that is only a place for a kernel's result.
class ResultNode : public AExpression3Gen {
 public:
  explicit ResultNode(const AExpressionScope* scope = nullptr, const AToken* token = nullptr)
      : AExpression3Gen(nullptr, scope, token) {}
  void Print(std::ostream&) const override {}
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return AMemberAttributes::Const; }
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}
};

/// The short text of the user message the action throws; "" when it throws
/// none.
inline std::string ThrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const AUsrIO::AStdUsrMsg& msg) {
    return ATex::ToString(msg.GetShortText(), ATex::kModePlain);
  }
  return "";
}

/// Message classes registered and plain output, as the script library does.
inline void SetUpMessages() {
  RegisterScriptMessageClasses([](MessageClass* (*)()) {});
  AUsrIO::SetMessageOutputMode(ATex::kModePlain);
}

}  // namespace exprtest
