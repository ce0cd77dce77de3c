// The test-only time study and stepping operation, and their class library.
#include "tests/VynStd/StudyTestClasses.h"

#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/VynRefObject.h"
#include "base/StrUtil.h"
#include "console/WorkerControl.h"

namespace {

// Lists the two classes as declarable, like a class library of the program.
class TestStudyLibrary : public ALibraryInit {
 public:
  // RuntimeClass() builds its record on first use, so the entries do not depend on the order in
  // which static objects of different source files are set up.
  void RegisterClasses() override {
    AddClass(VynTestTimeStudy::RuntimeClass());
    AddClass(VynTestStepOperation::RuntimeClass());
  }
  void RegisterMessages() override {}
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

// "%g" drops trailing zeros, so 0.5 is logged as "0.5" and 1.0 as "1". It keeps six significant
// digits; times that differ only beyond them log the same text.
std::string Number(double value) { return StrUtil::Format("%g", value); }

}  // namespace

// ---- VynTestTimeStudy ----

const VynRuntimeClass* VynTestTimeStudy::RuntimeClass() {
  // A function-local static: it is built once, and later calls return the same address.
  static const VynRuntimeClass record(VynTypeTag<VynTestTimeStudy>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &VynTimeStudy::RuntimeClass, "Test time study", 0, EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestTimeStudy::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestTimeStudy>(owner, name, std::move(attributes));
}

VynTestTimeStudy::VynTestTimeStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynTimeStudy(owner, name, std::move(attributes)) {
  // The constructor writes the defaults 3 and 0.5 straight into the values' data.
  nStep_ = NewIntVarMember({this, "nStep", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
  nStep_->GetData()->GetIntData()[0] = 3;
  nStep_->SetCodeInitialisationKind(1);
  dt_ = NewVarMember({this, "dt", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
  dt_->SetAllElements(0.5);
}

// Both getters read element 0 at the time of the call, so a value changed after construction
// counts from the next call on.
int32_t VynTestTimeStudy::GetStepCount() const { return nStep_->GetData()->GetIntData()[0]; }
double VynTestTimeStudy::GetTimeStep() const { return dt_->GetData()->GetDoubleData()[0]; }

// The overrides log first and call the base class afterwards. If a base version calls another
// override, that entry therefore follows its caller's entry.
void VynTestTimeStudy::ResetOutput() {
  calls_.push_back("ResetOutput");
  // The time's step count comes from the current nStep and is set before the base class resets the
  // output.
  GetOutput()->GetAbscissa()->SetStepCountFor(GetTime(), GetStepCount());
  VynTimeStudy::ResetOutput();
}
void VynTestTimeStudy::UpdateDesignVariables() {
  calls_.push_back("UpdateDesignVariables");
  VynTimeStudy::UpdateDesignVariables();
}
void VynTestTimeStudy::OpenOutput(VynOperation* operation) {
  calls_.push_back("OpenOutput");
  VynTimeStudy::OpenOutput(operation);
}
void VynTestTimeStudy::SetStepIndex(int32_t index, int32_t step) {
  calls_.push_back("SetStepIndex " + std::to_string(index) + " " + std::to_string(step));
  VynTimeStudy::SetStepIndex(index, step);
}
void VynTestTimeStudy::UpdateOutputVariables() {
  calls_.push_back("UpdateOutputVariables");
  VynTimeStudy::UpdateOutputVariables();
}
void VynTestTimeStudy::FinishStep(bool write) {
  calls_.push_back(write ? "FinishStep write" : "FinishStep");
  VynTimeStudy::FinishStep(write);
}
void VynTestTimeStudy::CloseOutput() {
  calls_.push_back("CloseOutput");
  VynTimeStudy::CloseOutput();
}
void VynTestTimeStudy::SetTime(double time) {
  calls_.push_back("SetTime " + Number(time));
  VynTimeStudy::SetTime(time);
}
void VynTestTimeStudy::AfterLoad() {
  calls_.push_back("AfterLoad");
  VynTimeStudy::AfterLoad();
}

// ---- VynTestStepOperation ----

const VynRuntimeClass* VynTestStepOperation::RuntimeClass() {
  static const VynRuntimeClass record(VynTypeTag<VynTestStepOperation>{}, VynRuntimeClass::kDeclarable, nullptr,
                                      &CreateInstance, &CreateInstance, &VynRefObject::CreateForClass,
                                      &VynOperation::RuntimeClass, "Test stepping operation", 0, EmptyMemberDocTable());
  return &record;
}

VynObject* VynTestStepOperation::CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
  return NewMember<VynTestStepOperation>(owner, name, std::move(attributes));
}

VynTestStepOperation::VynTestStepOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)) {
  // Execute casts its owner to VynTestTimeStudy, so that class is entered here as an accepted
  // owner.
  GetAcceptedOwners().Add(VynTestTimeStudy::RuntimeClass(), true);
}

// With the defaults the run has three steps at t = 0, 0.5 and 1, framed by one OpenOutput and one
// CloseOutput.
void VynTestStepOperation::Execute(Control* control) {
  auto* study = dynamic_cast<VynTestTimeStudy*>(GetOwner());
  BeginOperation(control, "Test steps");
  // The count is read once, so a change of nStep during the run does not alter the number of
  // passes. The time step is read anew in each pass.
  const int32_t n = study->GetStepCount();
  // A run without a control is allowed; it just gets no sub-step count.
  if (control) control->SetSubStepCount(n);
  study->OpenOutput(this);
  for (int32_t i = 0; i < n; ++i) {
    BeginStep(control, nullptr);
    study->SetStepNumber(i);
    // The time is computed from the index instead of being summed up, so rounding errors do not
    // accumulate. It is set before UpdateOutputVariables, which then works at the new time.
    study->SetTime(i * study->GetTimeStep());
    study->UpdateOutputVariables();
    study->SetStepIndex(0, i);
    study->FinishStep(true);
    EndStep(control, nullptr, true);
  }
  // With nStep 0 the loop is skipped, and the output is opened and closed without a step.
  study->CloseOutput();
  EndOperation(control, "Test steps completed");
}

// The library object is constructed at the first call and lives until the process ends; further
// calls have no effect.
void studytest::RegisterTestClasses() { static TestStudyLibrary library; }
