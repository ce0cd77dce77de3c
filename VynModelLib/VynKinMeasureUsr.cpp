// The measure-user base: sources, entries, copied values and gathered
// frame Jacobian rows.
#include "VynModelLib/VynKinMeasureUsr.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"

// Entries, each a measure with a component number, are resolved once at load into flat tables, and
// the updates then only copy through them. The lookup step picks the sources, CollectKinMeasures
// turns them into entries, ComputeDimension takes the entry count as the dimension, and AfterLoad
// builds the tables and binds pointers to the sources' Jacobian rows. Each of these steps reads
// what the one before it wrote. When the source is the enclosing measure, calls are passed up to
// it, and forwarding_ keeps the two from calling each other without end.
VYN_IMPLEMENT_CLASS(VynKinMeasureUsr)

namespace {

constexpr const char* kNoSource =
    "Either the owner or one or more of the members must be kinematic measures for proper definition of this object.";
constexpr const char* kIndexWithoutEntries =
    "'KinMeasureIndexArr' cannot be initialized without 'KinMeasureArr' also being set";
constexpr const char* kBadComponent = "'KinMeasureIndexArr' names a component the measure of its entry does not have";

void SetLength(VynValue* value, int32_t length) {
  const int32_t dims[] = {length, -2};
  value->GetData()->SetDimensions(dims);
}

}  // namespace

VynKinMeasureUsr::VynKinMeasureUsr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureBase(owner, name, std::move(attributes)),
      memberMeasures_(new VynPick<VynKinMeasure, VynPick_PickPolicy<VynKinMeasure>>(this)) {
  GetExpectedMembers().Add(VynKinMeasure::RuntimeClass(), 0, 0, 0);
  // The dimension is the number of entries, so it has to wait for the entry array.
  GetDimMember()->AddDependency(GetKinMeasureArr());
}

VynKinMeasureUsr::~VynKinMeasureUsr() = default;

void VynKinMeasureUsr::AddKinMeasure(VynKinMeasureBase* measure) {
  // The first call closes both arrays to values from the model; later calls only add dependencies.
  // A null measure is allowed and just marks the entries as set by the owner.
  if (!entriesSetByOwner_) {
    entriesSetByOwner_ = true;
    GetKinMeasureArr()->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
    GetKinMeasureIndexArr()->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
    GetKinMeasureIndexArr()->AddDependencyAndUpdateSource(GetKinMeasureArr());
  }
  if (measure != nullptr) GetKinMeasureArr()->AddExtraInput(measure);
}

void VynKinMeasureUsr::SetKinMeasureCount(int32_t count) {
  SetLength(GetKinMeasureArr(), count);
  SetLength(GetKinMeasureIndexArr(), count);
}

// SetKinMeasureCount has to size both arrays first, with index below that count.
void VynKinMeasureUsr::SetKinMeasure(VynKinMeasureBase* measure, int32_t component, int32_t index) {
  GetKinMeasureArr()->GetData()->SetAt(TObjectPtrData{measure, nullptr}, index);
  GetKinMeasureIndexArr()->GetData()->SetAt(component, index);
}

std::vector<VynKinMeasure*> VynKinMeasureUsr::GetMemberMeasures() const {
  std::vector<VynKinMeasure*> measures;
  memberMeasures_->Refresh();
  for (size_t i = 0; i < memberMeasures_->Size(); ++i) measures.push_back(memberMeasures_->GetAt(i));
  return measures;
}

void VynKinMeasureUsr::DoLoad_LookUpDependencies() {
  VynFolder::DoLoad_LookUpDependencies();
  VynObjectPtrArray* entries = GetKinMeasureArr();
  // With entries from the model or the owner class there is nothing to pick here; AfterLoad then
  // derives the sources from the entries.
  if (entries->IsDefinedInModel() || entriesSetByOwner_) return;
  memberMeasures_->Refresh();
  sources_.clear();
  ownerSource_ = nullptr;
  VynFolder* owner = GetOwner();
  // Member measures take precedence: the enclosing measure is used only when there are none, and
  // having neither is an error.
  if (memberMeasures_->Size() == 0 && owner != nullptr && owner->IsKindOf(VynKinMeasure::RuntimeClass())) {
    ownerSource_ = static_cast<VynKinMeasureBase*>(owner);
    sources_.push_back(ownerSource_);
  } else if (memberMeasures_->Size() == 0) {
    VynErrorInObject_IncompleteCppCodedError(this, kNoSource, 5).Raise();
  } else {
    for (VynKinMeasure* measure : GetMemberMeasures()) sources_.push_back(measure);
  }
  // CollectKinMeasures adds up the sources' dimensions, so these must be known before the entries
  // are filled.
  for (VynKinMeasureBase* source : sources_) entries->AddDependency(source->GetDimValue());
  GetKinMeasureIndexArr()->AddDependency(entries);
  if (GetKinMeasureIndexArr()->IsDefinedInModel())
    VynErrorInObject_IncompleteCppCodedError(GetKinMeasureIndexArr(), kIndexWithoutEntries, 5).Raise();
}

// Lists every component of every source in order. Sources A with one component and B with three
// give four entries: A 0, B 0, B 1, B 2.
void VynKinMeasureUsr::CollectKinMeasures() {
  if (GetKinMeasureArr()->IsDefinedInModel() || entriesSetByOwner_) return;
  int32_t total = 0;
  for (VynKinMeasureBase* source : sources_) total += source->GetDim();
  SetKinMeasureCount(total);
  int32_t entry = 0;
  for (VynKinMeasureBase* source : sources_) {
    const int32_t dim = source->GetDim();
    for (int32_t j = 0; j < dim; ++j) SetKinMeasure(source, j, entry++);
  }
}

void VynKinMeasureUsr::ComputeDimension() { SetDim(GetKinMeasureArr()->GetData()->GetNumberOfElements()); }

void VynKinMeasureUsr::AfterLoad() {
  entryMeasures_.clear();
  entryComponents_.clear();
  const auto* entries = GetKinMeasureArr()->GetData();
  const auto* components = GetKinMeasureIndexArr()->GetData();
  const int32_t count = entries->GetNumberOfElements();
  std::vector<VynKinMeasureBase*> distinct;
  for (int32_t i = 0; i < count; ++i) {
    // An empty entry, or an object that is not a VynKinMeasure, becomes a null entry. It keeps its
    // place, so the numbering of the components does not shift.
    VynObject* object = entries->At(i).object;
    auto* measure = object != nullptr && object->IsKindOf(VynKinMeasure::RuntimeClass())
                        ? static_cast<VynKinMeasureBase*>(object)
                        : nullptr;
    // Entries beyond the end of the index array use component 0.
    const int32_t component = i < components->GetNumberOfElements() ? components->At(i) : 0;
    if (measure != nullptr && (component < 0 || component >= measure->GetDim()))
      VynErrorInObject_IncompleteCppCodedError(GetKinMeasureIndexArr(), kBadComponent, 5).Raise();
    entryMeasures_.push_back(measure);
    entryComponents_.push_back(component);
    // Each measure is listed once, in order of first appearance: entries A, B, A give the sources
    // A, B.
    if (measure != nullptr && std::find(distinct.begin(), distinct.end(), measure) == distinct.end())
      distinct.push_back(measure);
  }
  sources_ = distinct;
  // Sources are configured before anything is read from them, because their frame lists and
  // Jacobian buffers are used further down.
  for (VynKinMeasureBase* source : sources_) {
    VynConfigFolder::Configure(source);
    AddConfigDependency(source);
  }
  SetUpBuffers();
  // The frames of all sources must be known before the Jacobian layout is made, and BindGatherRows
  // needs both.
  for (VynKinMeasureBase* source : sources_) AddDependentFramesOf(source);
  SetUpJacobianLayout();
  // The zeros matter: CopyLevel skips null entries, so their values stay as set here. pos_, vel_
  // and acc_ point into these vectors, which must not be resized afterwards without setting the
  // pointers again.
  for (std::vector<double>& values : values_) values.assign(static_cast<size_t>(dim_), 0.0);
  pos_ = values_[0].data();
  vel_ = values_[1].data();
  acc_ = values_[2].data();
  BindGatherRows();
}

// Finds, for each dependent frame and entry, the source row to copy, numbered frame * count +
// entry: with three entries, frame 1 and entry 2 have place 5. The place stays null where the
// source does not depend on that frame. The pointers hold only while the sources keep their
// Jacobian buffers.
void VynKinMeasureUsr::BindGatherRows() {
  const std::vector<VynRefFrame*>& frames = GetDependentFrames();
  const size_t count = entryMeasures_.size();
  gatherRows_.assign(frames.size() * count, nullptr);
  for (size_t j = 0; j < count; ++j) {
    const VynKinMeasureBase* source = entryMeasures_[j];
    if (source == nullptr) continue;
    const std::vector<VynRefFrame*>& own = source->GetDependentFrames();
    const size_t dim = static_cast<size_t>(source->GetDim());
    for (size_t f = 0; f < own.size(); ++f) {
      const size_t i = static_cast<size_t>(std::find(frames.begin(), frames.end(), own[f]) - frames.begin());
      // A source's own rows are numbered by its own frame order f, which may differ from the order
      // i here.
      if (i < frames.size())
        gatherRows_[i * count + j] = source->GetFrameJacobians() + (f * dim + entryComponents_[j]) * 6;
    }
  }
  gatherCount_ = gatherRows_.size();
  gatherBlock_ = gatherRows_.empty() ? nullptr : gatherRows_[0];
  // The single block is kept only if every row lies exactly six numbers after the one before. One
  // null or out-of-order row clears it, and the copy then goes row by row.
  for (size_t k = 0; k < gatherCount_ && gatherBlock_ != nullptr; ++k)
    if (gatherRows_[k] != gatherBlock_ + 6 * k) gatherBlock_ = nullptr;
}

// Reads the sources' buffers as they stand, so the sources must be up to date at this level before
// the call.
void VynKinMeasureUsr::CopyLevel(Level level) {
  double* out = level == Level::Pos ? pos_ : level == Level::Vel ? vel_ : acc_;
  const size_t count = entryMeasures_.size();
  for (size_t i = 0; i < count; ++i) {
    const VynKinMeasureBase* source = entryMeasures_[i];
    if (source == nullptr) continue;
    const double* values = level == Level::Pos   ? source->PosBuffer()
                           : level == Level::Vel ? source->VelBuffer()
                                                 : source->AccBuffer();
    out[i] = values[entryComponents_[i]];
  }
}

void VynKinMeasureUsr::UpdatePos() {
  VynMechObject::UpdatePos();
  // Updating the enclosing measure can lead back to this one. The inner call then finds
  // forwarding_ set and only copies, and the outer call copies again once the owner is done.
  if (ownerSource_ != nullptr && !forwarding_) {
    forwarding_ = true;
    ownerSource_->UpdatePos();
    forwarding_ = false;
  }
  CopyLevel(Level::Pos);
}

void VynKinMeasureUsr::UpdateVel() {
  VynMechObject::UpdateVel();
  if (ownerSource_ != nullptr && !forwarding_) {
    forwarding_ = true;
    ownerSource_->UpdateVel();
    forwarding_ = false;
  }
  CopyLevel(Level::Vel);
}

void VynKinMeasureUsr::UpdateAcc() {
  VynMechObject::UpdateAcc();
  // The same flag serves all three levels and AskSources, so while one call is being passed up,
  // none of the others is.
  if (ownerSource_ != nullptr && !forwarding_) {
    forwarding_ = true;
    ownerSource_->UpdateAcc();
    forwarding_ = false;
  }
  CopyLevel(Level::Acc);
}

// The sources' Jacobians must be evaluated first, as their rows are copied unchanged. Rows without
// a source are not written and keep what the buffer holds.
void VynKinMeasureUsr::EvaluateFrameJacobians() {
  double* jacobians = MutableFrameJacobians();
  if (gatherBlock_ != nullptr) {
    std::copy(gatherBlock_, gatherBlock_ + 6 * gatherCount_, jacobians);
    return;
  }
  for (size_t k = 0; k < gatherRows_.size(); ++k)
    if (gatherRows_[k] != nullptr) std::copy(gatherRows_[k], gatherRows_[k] + 6, jacobians + 6 * k);
}

// True only if every source says yes, and also when there are no sources.
bool VynKinMeasureUsr::AskSources(bool (VynKinMeasureBase::*question)() const) const {
  if (ownerSource_ != nullptr) {
    // Reached when the owner's answer depends on this measure in turn; true leaves the result to
    // the owner's other conditions.
    if (forwarding_) return true;
    forwarding_ = true;
    const bool answer = (ownerSource_->*question)();
    forwarding_ = false;
    return answer;
  }
  for (const VynKinMeasureBase* source : sources_)
    if (!(source->*question)()) return false;
  return true;
}

bool VynKinMeasureUsr::HasVel() const { return AskSources(&VynKinMeasureBase::HasVel); }
bool VynKinMeasureUsr::HasAcc() const { return AskSources(&VynKinMeasureBase::HasAcc); }
