// Output folders: the mirroring of a study's tree, the abscissa folder's
// step counts, counters and recording states, and storing a step.
#include "VynStd/OutputFolder.h"

#include <stdexcept>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectCast.h"
#include "VynStd/OutputDataFiles.h"
#include "VynStd/Study.h"

// A study's folders are walked once to build a parallel tree of outputs, and each run then sizes
// that tree and fills it step by step. The abscissa folder holds the step counts that shape the
// outputs and the counters that CurrentStepIndex turns into one linear index. It also marks each
// stored step with the number of the current recording state, which tells fresh steps from those
// of earlier states. The order is BuildOutputs, step counts, AllocateSteps, then storing; the
// recorded outputs and the abscissa are stored by separate calls.
VYN_IMPLEMENT_RUNTIME_CLASS(VynOutputFolderBase)
VYN_IMPLEMENT_CLASS(VynAbscissaFolder)
VYN_IMPLEMENT_CLASS(VynOutputFolder)

namespace {

AMemberAttributes MirrorAttributes() {
  return AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal);
}

// There is no range check here, so callers must keep i inside the allocated elements.
int32_t& IntAt(VynInt* value, int32_t i) { return value->GetData()->GetIntData()[i]; }

}  // namespace

VynOutputFolderBase::VynOutputFolderBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprBase(owner, name, std::move(attributes)) {}

// ---- VynAbscissaFolder ----

VynAbscissaFolder::VynAbscissaFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOutputFolderBase(owner, name, std::move(attributes)) {
  stateCountCurrent_ = NewIntVarMember(
      {this, "StateCountCurrent", AMemberAttributes::Denied, AMemberAttributes::RuntimeVar, AMemberAttributes::Normal});
  stateCountData_ = CreateIntMember(
      this, ACollectedStr("StateCountData"),
      AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::RuntimeVar, AMemberAttributes::Normal));
  // With no dimension yet, GetRecordedStepCount answers 0 until AllocateSteps gives the real
  // shape.
  static constexpr int32_t kScalar[] = {-2};
  stateCountData_->GetData()->SetDimensions(kScalar);
}

// The output and its step count are appended together, so position i in both lists stands for
// dimension i. The source may not be null when name is null, since its name is then used.
VynOutputFloat* VynAbscissaFolder::AddOutputFloat(VynFloat* source, const char* name) {
  VynOutputFloat* output = NewOutputFloat(this, name ? ACollectedStr(name) : source->GetName(), MirrorAttributes());
  output->BindSource(source);
  output->SetOutputFolder(dynamic_cast<VynOutputFolder*>(GetOwner()));
  outputs_.push_back(output);
  stepCounts_.push_back(0);
  return output;
}

void VynAbscissaFolder::SetStepCountAt(int32_t i, int32_t n) {
  // Refilling sets all counts to 0, not just the new ones. It happens only when the list is
  // shorter than the outputs.
  if (stepCounts_.size() < outputs_.size()) stepCounts_.assign(outputs_.size(), 0);
  if (i >= 0 && static_cast<size_t>(i) < outputs_.size()) stepCounts_[static_cast<size_t>(i)] = n;
}

void VynAbscissaFolder::SetStepCountFor(const VynValue* source, int32_t n) {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->GetSource() == source) {
      SetStepCountAt(static_cast<int32_t>(i), n);
      return;
    }
  }
}

// The step counts must be final before this call. With counts {3, 4}, StateCountData and an
// abscissa output of a scalar source each get 12 elements.
void VynAbscissaFolder::AllocateSteps() {
  for (VynOutputFloat* output : outputs_) output->AllocateSteps();
  counters_.assign(outputs_.size(), 0);
  IntAt(stateCountCurrent_, 0) = 0;
  std::vector<int32_t> shape(stepCounts_.begin(), stepCounts_.end());
  shape.push_back(-2);
  AIntData* states = stateCountData_->GetData();
  states->SetDimensions(shape.data());
  for (int32_t i = 0; i < states->GetNumberOfElements(); ++i) IntAt(stateCountData_, i) = 0;
  // States start at 1 because 0 marks a step that was never stored; no step reads as current until
  // StoreStep marks it.
  IntAt(stateCountCurrent_, 0) = 1;
  counters_.assign(outputs_.size(), 0);
}

void VynAbscissaFolder::StoreStep(int32_t i) {
  for (VynOutputFloat* output : outputs_) output->StoreStep(i);
  // Without abscissa outputs StateCountData has no step axis, so nothing is marked.
  if (outputs_.empty()) return;
  if (i >= 0 && i < stateCountData_->GetData()->GetNumberOfElements()) IntAt(stateCountData_, i) = GetCurrentState();
}

int32_t VynAbscissaFolder::CurrentStepIndex() const {
  int32_t index = 0;
  int32_t stride = 1;
  // The test comes before the decrement, so the body runs from the last dimension down to 0
  // without the unsigned index wrapping. With counts {3, 4} and counters {2, 1} the result is 1 *
  // 1 + 2 * 4 = 9. Without counters it is 0.
  for (size_t d = counters_.size(); d-- > 0;) {
    index += counters_[d] * stride;
    stride *= d < stepCounts_.size() ? stepCounts_[d] : 1;
  }
  return index;
}

void VynAbscissaFolder::StartNewState() {
  // The recorded values and their old marks stay in place. They stop reading as current because
  // the number has moved on, and a step becomes current again when it is stored.
  IntAt(stateCountCurrent_, 0) = GetCurrentState() + 1;
  std::fill(counters_.begin(), counters_.end(), 0);
}

void VynAbscissaFolder::ResizeToStepCounts() {
  for (VynOutputFloat* output : outputs_) output->AllocateSteps();
  std::vector<int32_t> shape(stepCounts_.begin(), stepCounts_.end());
  shape.push_back(-2);
  AIntData* states = stateCountData_->GetData();
  // An unchanged shape returns here so that the marks of steps already stored survive.
  if (states->GetDimensions()->GetExtents() == shape) return;
  states->SetDimensions(shape.data());
  for (int32_t i = 0; i < states->GetNumberOfElements(); ++i) IntAt(stateCountData_, i) = 0;
}

void VynAbscissaFolder::SetCountersToLastStep() {
  const AIntData* states = stateCountData_->GetData();
  for (size_t d = 0; d < counters_.size(); ++d) {
    // The extents come from StateCountData and not from stepCounts_, so the counters follow a
    // shape that a load has left there. A dimension it lacks counts as one step, which puts the
    // counter at 0.
    const int32_t extent =
        static_cast<int32_t>(d) < states->GetNumberOfDimensions() ? states->GetDimension(static_cast<int>(d)) : 1;
    counters_[d] = extent - 1;
  }
}

// The step is not compared with the step count. With counts {3, 4}, counters {0, 4} give index 4,
// the same as {1, 0}, so callers must keep the step below its count.
void VynAbscissaFolder::SetStepCounter(int32_t dimension, int32_t step) {
  if (dimension >= 0 && static_cast<size_t>(dimension) < counters_.size())
    counters_[static_cast<size_t>(dimension)] = step;
}

int32_t VynAbscissaFolder::GetCurrentState() const { return stateCountCurrent_->GetData()->GetIntData()[0]; }

// ---- VynOutputFolder ----

VynOutputFolder::VynOutputFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOutputFolderBase(owner, name, std::move(attributes)) {
  abscissa_ = NewMember<VynAbscissaFolder>(this, ACollectedStr("Abscissa"), MirrorAttributes());
  // Keeps "Save data" and "Load data" linked wherever output folders are.
  RegisterOutputDataClassOperations();
}

void VynOutputFolder::BuildOutputs() {
  if (auto* study = dynamic_cast<VynStudy*>(GetOwner())) study_ = study;
  // Mirrors of an earlier build must not be found again, or folders would get references to them
  // instead of new mirrors.
  mirrors_.clear();
  if (study_) BuildOutputTree(study_, this);
}

bool VynOutputFolder::IsRecordedHere(VynFloat* value) const { return study_ && study_->IsOwnOutput(value); }

VynFolder* VynOutputFolder::MirrorOf(VynFolder* folder) const {
  const auto found = mirrors_.find(folder);
  return found == mirrors_.end() ? nullptr : found->second;
}

// The returned count lets the caller see whether a mirror holds anything. A folder with two
// recorded floats adds 3 to its parent's count: the mirror and its two outputs.
int32_t VynOutputFolder::BuildOutputTree(VynFolder* source, VynFolder* destination) {
  if (source == this) return 0;
  int32_t count = 0;
  // The walk adds members only to the output tree, never to a model folder
  // it is iterating; a copy guards the case where source lies inside it.
  const std::vector<VynObject*> members = source->GetMembers();
  for (VynObject* p : members) {
    const bool isReference = p->IsRefObject();
    VynObject* q = isReference ? p->GetReferenceTarget() : p;
    if (!q || (isReference && q == p)) continue;  // an unlinked reference
    if (auto* value = ObjectCast<VynFloat>(q)) {
      if (value->HasOutputEntry(this)) {
        value->SetOutputEntry(this, nullptr);
      } else if (IsRecordedHere(value)) {
        // The output takes the name of the member p, so a float reached through a reference is
        // listed under the reference's name.
        AttachOutput(NewOutputFloat(destination, p->GetName(), MirrorAttributes()), value);
        ++count;
      } else {
        value->SetOutputEntry(this, nullptr);
      }
    }
    auto* folder = ObjectCast<VynFolder>(q);
    // Output folders are members of the tree being walked and must not be mirrored into
    // themselves.
    if (!folder || ObjectCast<VynOutputFolder>(p)) continue;
    // A folder reached a second time gets a reference to its one mirror, so its values are not
    // recorded twice.
    if (VynFolder* mirror = MirrorOf(folder)) {
      auto* reference = new VynRefObject(destination, p->GetName(), MirrorAttributes(), VynFolder::RuntimeClass());
      reference->SetRuntimeClass(VynRefObject::RuntimeClass());
      reference->SetTarget(mirror);
      ++count;
      continue;
    }
    // A folder of the study reached through a reference is mirrored at its
    // own place; one outside the study where the reference stands.
    if (isReference && (!study_ || IsAncestorOf(study_, folder))) continue;
    VynFolder* mirror = NewFolderMember({destination, p->GetName().CStr(), AMemberAttributes::Denied,
                                         AMemberAttributes::Const, AMemberAttributes::Normal});
    // The entry must exist before the descent. A folder that refers back to one of its ancestors
    // then finds that mirror and gets a reference, where it would otherwise descend without end.
    mirrors_[folder] = mirror;
    ++count;
    const int32_t inner = BuildOutputTree(folder, mirror);
    // References count as created objects, so 0 also means that nothing inside points to this
    // mirror and it can be deleted. Its map entry has to go with it, or a later reference would
    // get a deleted target.
    if (inner == 0) {
      delete mirror;
      mirrors_.erase(folder);
      --count;
    } else {
      count += inner;
    }
  }
  return count;
}

// The link is made both ways: the output reads its values from the source, and the source finds
// its output in this folder through its entry.
void VynOutputFolder::AttachOutput(VynOutputFloat* output, VynFloat* source) {
  output->BindSource(source);
  output->SetOutputFolder(this);
  outputs_.push_back(output);
  source->SetOutputEntry(this, output);
}

void VynOutputFolder::AllocateSteps() {
  abscissa_->AllocateSteps();
  for (VynOutputFloat* output : outputs_) output->AllocateSteps();
}

void VynOutputFolder::ResizeToStepCounts() {
  abscissa_->ResizeToStepCounts();
  for (VynOutputFloat* output : outputs_) output->AllocateSteps();
}

// This leaves the abscissa alone. Step i reads as recorded in the current state only after
// StoreAbscissaStep has marked it.
void VynOutputFolder::StoreStep(int32_t i) {
  for (VynOutputFloat* output : outputs_) output->StoreStep(i);
}

void VynOutputFolder::StoreAbscissaStep(int32_t i) { abscissa_->StoreStep(i); }
void VynOutputFolder::StoreAbscissaCurrentStep() { abscissa_->StoreStep(abscissa_->CurrentStepIndex()); }
// The index is computed from the counters at each call, so they must not change between this and
// StoreAbscissaCurrentStep, or the values and the abscissa land in different steps.
void VynOutputFolder::StoreCurrentStep() { StoreStep(abscissa_->CurrentStepIndex()); }

void VynOutputFolder::SelectAbscissa(const VynValue* source) {
  const std::vector<VynOutputFloat*>& outputs = abscissa_->GetAbscissaOutputs();
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->GetSource() == source) {
      selectedIndex_ = static_cast<int32_t>(i);
      selectedOutput_ = outputs[i];
      return;
    }
  }
  selectedIndex_ = 0;
}

void VynOutputFolder::SelectAbscissaAt(int32_t i) {
  selectedIndex_ = i;
  const std::vector<VynOutputFloat*>& outputs = abscissa_->GetAbscissaOutputs();
  if (i < 0 || static_cast<size_t>(i) >= outputs.size())
    throw std::out_of_range("abscissa index " + std::to_string(i) + " past the abscissa outputs");
  selectedOutput_ = outputs[static_cast<size_t>(i)];
}

bool VynOutputFolder::IsStepOfCurrentState(int32_t i) const {
  const AIntData* states = abscissa_->GetStateCountData()->GetData();
  // An index outside the marks counts as not recorded.
  if (i < 0 || i >= states->GetNumberOfElements()) return false;
  return states->GetIntData()[i] == abscissa_->GetCurrentState();
}

int32_t VynOutputFolder::GetRecordedStepCount() const {
  const AIntData* states = abscissa_->GetStateCountData()->GetData();
  // Only the first dimension counts: a shape of {3, 4} gives 3, not 12.
  return states->GetNumberOfDimensions() > 0 ? states->GetDimension(0) : 0;
}
