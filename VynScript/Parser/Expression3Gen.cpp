#include "VynScript/Parser/Expression3Gen.h"

#include "VynScript/Parser/AData.h"

AExpressionPool::~AExpressionPool() = default;

AExpression3Gen::AExpression3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token)
    : scope_(scope), token_(token) {
  if (pool) pool->Add(this);
}

AExpression3Gen::~AExpression3Gen() {
  if (ownsResult_) delete result_;
}

void AExpression3Gen::SetOwnedResult(std::unique_ptr<AData> data) {
  if (ownsResult_) delete result_;
  result_ = data.release();
  ownsResult_ = true;
}

void AExpression3Gen::SetLinkedResult(AData* data) {
  if (ownsResult_) delete result_;
  result_ = data;
  ownsResult_ = false;
}
