#pragma once
/// The assertion functions "assert", "expect", "warn" and "notice": each
/// takes a condition (Int, Float, enumeration or String, any shape) and an
/// optional single message string, returns the condition unchanged and, when
/// an element of it is false, reports: assert throws an error, expect prints
/// one, warn a warning and notice a notice.

#include "VynScript/VynFunction.h"
#include "VynStd/StdClassTable.h"

/// Common base of the four assertion functions; kind 0 assert, 1 expect,
/// 2 warn, 3 notice.
class VynFunAssertion : public VynFunction {
  VYN_RUNTIME_CLASS(VynFunAssertion)

  VynFunAssertion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int32_t kind = 0);
  ~VynFunAssertion() override;

  int32_t GetKind() const { return kind_; }
  /// Reports a failed condition as the kind demands (thrown for assert).
  void ReportFailure(AExpression3Gen* call, const char* userText) const;

 private:
  int32_t kind_;
};

class VynFunAssert : public VynFunAssertion {
  VYN_RUNTIME_CLASS(VynFunAssert)
  VynFunAssert(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunExpect : public VynFunAssertion {
  VYN_RUNTIME_CLASS(VynFunExpect)
  VynFunExpect(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunWarn : public VynFunAssertion {
  VYN_RUNTIME_CLASS(VynFunWarn)
  VynFunWarn(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunNotice : public VynFunAssertion {
  VYN_RUNTIME_CLASS(VynFunNotice)
  VynFunNotice(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};
