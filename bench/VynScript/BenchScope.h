#pragma once
/// The least name scope an expression node needs in a benchmark: it stands
/// for one object and has no token, mentions, assignment or parent.

#include "VynScript/Parser/ExpressionScope.h"

namespace bench {

class Scope : public AExpressionScope {
 public:
  explicit Scope(VynObject* object) : object_(object) {}
  const AToken* GetToken() const override { return nullptr; }
  VynObject* GetRecordObject() const override { return object_; }
  int32_t GetMentionCount() const override { return 0; }
  const AExpressionScope* GetMention(int32_t) const override { return nullptr; }
  AExpression3Gen* GetAssignedExpression() const override { return nullptr; }
  const AExpressionScope* GetParentScope() const override { return nullptr; }
  const char* GetName() const override { return ""; }

 private:
  VynObject* object_;
};

}  // namespace bench
