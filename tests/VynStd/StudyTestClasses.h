#pragma once
// A declarable time study and a stepping operation that exist only in the
// test binaries: no concrete time study is part of the standard library, so
// the tests drive the protocol through these.
//
// VynTestTimeStudy: members "nStep" (steps of a run, default 3) and "dt"
// (time step, default 0.5); its output reset gives t nStep steps; every
// protocol call is logged in GetCalls().
// VynTestStepOperation: runs its study over nStep steps with t = i * dt.

#include <string>
#include <vector>

#include "VynStd/Study.h"

class VynTestTimeStudy : public VynTimeStudy {
 public:
  using VynSelf = VynTestTimeStudy;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  VynTestTimeStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  void ResetOutput() override;
  void UpdateDesignVariables() override;
  void OpenOutput(VynOperation* operation) override;
  void SetStepIndex(int32_t index, int32_t step) override;
  void UpdateOutputVariables() override;
  void FinishStep(bool write) override;
  void CloseOutput() override;
  void SetTime(double time) override;
  void AfterLoad() override;

  int32_t GetStepCount() const;
  double GetTimeStep() const;
  /// The protocol calls in order: "OpenOutput", "SetTime 0.5", "SetStepIndex 0 1", ...
  std::vector<std::string>& GetCalls() { return calls_; }

 private:
  VynIntVar* nStep_;
  VynVar* dt_;
  std::vector<std::string> calls_;
};

class VynTestStepOperation : public VynOperation {
 public:
  using VynSelf = VynTestStepOperation;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  VynTestStepOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  void Execute(Control* control) override;
};

namespace studytest {
/// Enters the two classes into the class registry; call before the
/// registry's start-up registration (loadtest::PrepareProcess).
void RegisterTestClasses();
}  // namespace studytest
