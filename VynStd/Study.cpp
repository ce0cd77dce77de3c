// The study base, the time study and the study protocol.
#include "VynStd/Study.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/ObjectMessages.h"
#include "VynStd/DataFileBase.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/StudyOutputFiles.h"

VYN_IMPLEMENT_CLASS(VynStudy)
VYN_IMPLEMENT_CLASS(VynTimeStudy)

void ClearMirrors(VynFolder* folder) {
  folder->SetCurrentHandler(nullptr);
  for (VynObject* member : folder->GetMembers()) {
    // Reference members are skipped, so the walk stays within the folders' own members and does
    // not follow references to other parts of the tree.
    if (member && !member->IsRefObject())
      if (auto* sub = ObjectCast<VynFolder>(member)) ClearMirrors(sub);
  }
}

// ---- VynStudy ----

VynStudy::VynStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynConfigFolder(owner, name, std::move(attributes)),
      designHandler_(std::make_unique<AExpressionHandler>(AMemberAttributes::DesignVar, this, nullptr)),
      outputHandler_(std::make_unique<AExpressionHandler>(AMemberAttributes::OutputVar, this, nullptr)),
      runtimeHandler_(std::make_unique<AExpressionHandler>(AMemberAttributes::RuntimeVar, this, nullptr)) {
  output_ = new VynOutputFolder(
      this, ACollectedStr("Output"),
      AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
  output_->SetRuntimeClass(VynOutputFolder::RuntimeClass());
  operations_ = new VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>(this);
}

VynStudy::~VynStudy() = default;

void VynStudy::RegisterHandlerObjects(AExpressionHandler* handler) { handler->AttachToOwner(); }

// A recorded value is one named "Val" directly inside an output function. A value without an owner
// is not recorded.
bool VynStudy::IsRecorded(const VynValue* value) const {
  const VynFolder* owner = value->GetOwner();
  return owner && owner->IsKindOf(VynOutputFun::RuntimeClass()) && std::strcmp(value->GetName().CStr(), "Val") == 0;
}

namespace {

// The product of the abscissa's step counts; at least 1.
int64_t StepProduct(const VynAbscissaFolder* abscissa) {
  // Counts below 1 are taken as 1, so counts of 10, 0 and 5 give 50 steps.
  int64_t steps = 1;
  for (const int32_t count : abscissa->GetStepCounts()) {
    steps *= std::max<int64_t>(count, 1);
    // Stops at the first product over the limit, so later counts cannot make it grow further. The
    // value returned is one above the limit and fails the check in CheckStepStorage whatever the
    // element count.
    if (steps > arrfn::kMaxElements) return arrfn::kMaxElements + 1;
  }
  return steps;
}

}  // namespace

// Tests two limits before storage is allocated: the elements of the largest single output over all
// steps, and the bytes of all outputs together. With no extra bytes, one scalar abscissa and one
// output of 9 elements take 4 + 8 + 72 = 84 bytes a step, so a million steps need 84 MB.
void VynStudy::CheckStepStorage(int64_t steps, double extraBytesPerStep) {
  int64_t largest = 1;
  double bytesPerStep = extraBytesPerStep + sizeof(int32_t);  // the state count of each step
  const auto add = [&](const VynOutputFloat* output) {
    const int64_t elements = std::max<int64_t>(output->GetSourceSize(), 1);
    largest = std::max(largest, elements);
    bytesPerStep += static_cast<double>(elements) * sizeof(double);
  };
  for (const VynOutputFloat* output : output_->GetAbscissa()->GetAbscissaOutputs()) add(output);
  for (const VynOutputFloat* output : output_->GetOutputs()) add(output);
  char text[400];
  // Dividing the limit avoids the overflow that multiplying steps by elements could cause; largest
  // is at least 1, so the division is valid.
  if (steps > arrfn::kMaxElements / largest) {
    std::snprintf(text, sizeof text,
                  "%lld steps are more than the study's output can hold: a recorded value of %lld elements a step "
                  "allows at most %lld steps",
                  static_cast<long long>(steps), static_cast<long long>(largest),
                  static_cast<long long>(arrfn::kMaxElements / largest));
    VynErrorInObject_IncompleteCppCodedError(GetStepCountMember(), text, 5).Raise();
  }
  // Computed in double, so huge step counts do not overflow. An available amount of zero or less
  // skips the memory check.
  const double needed = static_cast<double>(steps) * bytesPerStep, available = arrfn::AllocatableBytes();
  if (available > 0.0 && needed > available) {
    std::snprintf(text, sizeof text,
                  "%lld steps need %.1f GB for the study's output, more than the %.1f GB of memory this computer "
                  "has; choose fewer steps",
                  static_cast<long long>(steps), needed / 1e9, available / 1e9);
    VynErrorInObject_IncompleteCppCodedError(GetStepCountMember(), text, 5).Raise();
  }
}

// The size check comes before AllocateSteps, so excessive step counts are reported before memory
// is requested.
void VynStudy::ResetOutput() {
  outputFiles_.clear();
  CheckStepStorage(StepProduct(output_->GetAbscissa()));
  output_->AllocateSteps();
  RegisterHandlerObjects(outputHandler_.get());
  RegisterHandlerObjects(runtimeHandler_.get());
}

void VynStudy::UpdateDesignVariables() { designHandler_->Update(); }

// Checks the step counts again, then opens the files before resizing the storage. If opening
// throws, the file list is emptied and the exception passed on, so later steps do not write rows
// to those files.
void VynStudy::OpenOutput(VynOperation* operation) {
  CheckStepStorage(StepProduct(output_->GetAbscissa()));
  CollectOutputFiles();
  try {
    RunStudyOutputFiles(outputFiles_, this, operation, kStudyFilesOpen);
  } catch (...) {
    outputFiles_.clear();
    throw;
  }
  output_->ResizeToStepCounts();
  output_->GetAbscissa()->StartNewState();
}

// Makes the abscissa at this index the selected one before setting its counter.
void VynStudy::SetStepIndex(int32_t index, int32_t step) {
  output_->SelectAbscissaAt(index);
  output_->GetAbscissa()->SetStepCounter(index, step);
}

void VynStudy::UpdateOutputVariables() {
  outputHandler_->Update();
  runtimeHandler_->Update();
}

void VynStudy::StoreAbscissaStep() { output_->StoreAbscissaCurrentStep(); }

// The abscissa values are stored before the outputs of the same step. With write false the step is
// kept in memory but adds no row to the files.
void VynStudy::FinishStep(bool write) {
  StoreAbscissaStep();
  output_->StoreCurrentStep();
  if (write) RunStudyOutputFiles(outputFiles_, this, nullptr, kStudyFilesRow);
}

void VynStudy::CloseOutput() {
  // Dropped before writing, so a file failing its end leaves no list behind.
  const std::vector<VynOutputFileBase*> files = std::move(outputFiles_);
  // A moved-from vector has no guaranteed content, so it is cleared explicitly.
  outputFiles_.clear();
  RunStudyOutputFiles(files, this, nullptr, kStudyFilesEnd);
}

void VynStudy::CollectOutputFiles() { outputFiles_ = CollectOutputFilesInTree(this); }

void VynStudy::AfterLoad() { designHandler_->AttachToOwner(); }

// Mirrors are cleared from the topmost owner down, not just below this study. BuildOutputs must
// precede ResetOutput, which sizes and allocates storage from the list of outputs.
void VynStudy::ValidateTree() {
  VynConfigFolder::ValidateTree();
  VynFolder* root = this;
  while (root->GetOwner()) root = root->GetOwner();
  ClearMirrors(root);
  output_->BuildOutputs();
  ResetOutput();
}

bool VynStudy::IsOwnOutput(VynValue* value) const { return DependsOnStudy(value) && !IsExcludedFromOutput(value); }

// Each query starts with an empty set, so negative results are not carried over to a later query
// after dependencies have changed.
bool VynStudy::DependsOnStudy(VynValue* value) const {
  std::unordered_set<const VynValue*> notDepending;
  return DependsOnStudy(value, notDepending);
}

// Values found not to depend are remembered for the rest of the walk, so a
// lattice of shared dependencies is walked once per value, not once per path.
bool VynStudy::DependsOnStudy(VynValue* value, std::unordered_set<const VynValue*>& notDepending) const {
  // An existing entry for this output settles the question without a walk: a non-null one means
  // dependent, a null one not dependent.
  if (value->HasOutputEntry(output_)) return value->GetOutputEntry(output_) != nullptr;
  if (IsRecorded(value)) return true;
  if (notDepending.count(value)) return false;
  for (VynValue* dependency : value->GetDependencies()) {
    if (IsTimeVariable(dependency) || DependsOnStudy(dependency, notDepending)) return true;
  }
  notDepending.insert(value);
  return false;
}

// Goes down through the float dependencies first and marks recorded values on the way back. A
// shared dependency may be reached repeatedly, which just sets the same mark again.
void VynStudy::MarkOutputFunctionValues(VynValue* value) const {
  for (VynValue* dependency : value->GetDependencies()) {
    if (ObjectCast<VynFloat>(dependency)) MarkOutputFunctionValues(dependency);
  }
  if (IsRecorded(value)) value->SetOutputMark(1);
}

VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>* VynStudy::GetOperations() {
  operations_->RefreshIfStale();
  return operations_;
}

// ---- VynTimeStudy ----

VynTimeStudy::VynTimeStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStudy(owner, name, std::move(attributes)),
      timeHandler_(std::make_unique<AExpressionHandler>(AMemberAttributes::TimeVar, this, nullptr)) {
  t_ = NewVarMember({this, "t", AMemberAttributes::Denied, AMemberAttributes::TimeVar, AMemberAttributes::Normal});
  iStep_ = NewIntVarMember(
      {this, "iStep", AMemberAttributes::Denied, AMemberAttributes::TimeVar, AMemberAttributes::Normal});
  t_->SetAllElements(0.0);
  iStep_->GetData()->GetIntData()[0] = 0;
  // The time variable is added to the abscissa before it is selected there. The dependencies below
  // link the update output and the step number to time, so walks over dependencies reach it.
  GetOutput()->GetAbscissa()->AddOutputFloat(t_, nullptr);
  GetOutput()->SelectAbscissa(t_);
  GetUpdOutput()->AddDependency(t_);
  iStep_->AddDependency(t_);
}

VynTimeStudy::~VynTimeStudy() = default;

// Writes the time first and then updates the handler, so time-dependent values are evaluated with
// the new time.
void VynTimeStudy::SetTime(double time) {
  t_->GetData()->GetDoubleData()[0] = time;
  timeHandler_->Update();
}

void VynTimeStudy::EvaluateTimeDependents() { timeHandler_->Update(); }

void VynTimeStudy::AfterLoad() {
  VynStudy::AfterLoad();
  timeHandler_->AttachToOwner();
}

// Writes the number without updating anything; values that use it follow at the next SetTime or
// EvaluateTimeDependents.
void VynTimeStudy::SetStepNumber(int32_t step) { iStep_->GetData()->GetIntData()[0] = step; }
