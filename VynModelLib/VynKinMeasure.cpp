// The kinematic measure base: members, dependent frames, the Jacobian
// layout and the segment Jacobians.
#include "VynModelLib/VynKinMeasure.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynKinMeasureBase)

namespace {

using M = AMemberAttributes;

AMemberDeclaration Detailed(VynFolder* owner, const char* name, int32_t moment) {
  return {owner, name, M::Denied, moment, M::Detailed};
}

VynObjectPtrArray* NewPtrArray(VynFolder* owner, const char* name, int32_t moment, const VynRuntimeClass* element,
                               bool detailed = true) {
  VynObjectPtrArray* member = NewMember<VynObjectPtrArray>(
      detailed ? Detailed(owner, name, moment) : AMemberDeclaration{owner, name, M::Denied, moment, M::Normal});
  member->AddAllowedClass(element);
  return member;
}

void SetLength(VynValue* value, int32_t length) {
  const int32_t dims[] = {length, -2};
  value->GetData()->SetDimensions(dims);
}

}  // namespace

AForceAtPointMeasure::AForceAtPointMeasure(int32_t count, VynKinMeasureBase* m, VynRefFrame* b, VynRefFrame* f)
    : componentCount(count), force(3 * count, 0.0), moment(3 * count, 0.0), measure(m), base(b), frame(f) {
  if (f != nullptr) std::copy(f->GetPosition(), f->GetPosition() + 3, point);
}

AForceAtPointMeasure::~AForceAtPointMeasure() = default;

VynKinMeasureBase::VynKinMeasureBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechObject(owner, name, std::move(attributes)) {
  refFrames_ = NewPtrArray(this, "RefFrames", M::Const, VynRefFrame::RuntimeClass());
  surfaces_ = NewPtrArray(this, "Surfaces", M::Const, VynSurface::RuntimeClass());
  kinMeasureArr_ = NewPtrArray(this, "KinMeasureArr", M::Const, VynKinMeasure::RuntimeClass());
  kinMeasureIndexArr_ = NewMember<VynIntArray>(Detailed(this, "KinMeasureIndexArr", M::Const));
  nDim_ = NewMember<VynIntVar>(Detailed(this, "nDim", M::Const));
  refFrameOutput_ = NewFolderMember(Detailed(this, "RefFrameOutput", M::Const));
  refFrameArr_ = NewPtrArray(refFrameOutput_, "RefFrameArr", M::ConfigVar, VynRefFrame::RuntimeClass(), false);
  const int32_t open3[] = {-1, -1, -1, -2};
  jacobiansMember_ =
      NewMember<VynFloat>(refFrameOutput_, ACollectedStr("Jacobians"),
                          MakeMemberAttributes({refFrameOutput_, "Jacobians", M::Denied, M::VelVar}), open3);
  refFrames_->SetUpdateFunction(this, &VynKinMeasureBase::CollectRefFramesAndSurfaces);
  kinMeasureArr_->SetUpdateFunction(this, &VynKinMeasureBase::CollectKinMeasures);
  nDim_->SetUpdateFunction(this, &VynKinMeasureBase::ComputeDimension);
  AddDependentClass(VynDrawKinMeasure::RuntimeClass());
  for (VynValue* input : std::initializer_list<VynValue*>{refFrames_, surfaces_, kinMeasureArr_})
    GetUpdConfig()->AddDependency(input);
}

VynKinMeasureBase::~VynKinMeasureBase() = default;

void VynKinMeasureBase::AddRefFrame(VynRefFrame* frame) {
  framesSetByOwner_ = true;
  if (frame != nullptr) refFrames_->AddExtraInput(frame);
}

void VynKinMeasureBase::SetRefFrameCount(int32_t count) { SetLength(refFrames_, count); }

void VynKinMeasureBase::SetRefFrame(VynRefFrame* frame, int32_t index) {
  refFrames_->GetData()->SetAt(TObjectPtrData{frame, nullptr}, index);
}

void VynKinMeasureBase::AddDependentFrame(VynRefFrame* frame) {
  if (frame == nullptr || frameIndex_.count(frame) != 0) return;
  frameIndex_.emplace(frame, dependentFrames_.size());
  dependentFrames_.push_back(frame);
}

void VynKinMeasureBase::AddDependentFramesOf(const VynKinMeasureBase* measure) {
  for (VynRefFrame* frame : measure->dependentFrames_) AddDependentFrame(frame);
}

std::vector<VynRefFrame*> VynKinMeasureBase::ReadRefFrames() const {
  std::vector<VynRefFrame*> frames;
  const auto* data = refFrames_->GetData();
  const int32_t count = data->GetNumberOfElements();
  for (int32_t i = 0; i < count; ++i) frames.push_back(AsRefFrameOrNull(data->At(i).object));
  return frames;
}

void VynKinMeasureBase::UpdateConfig() {
  VynMechObject::UpdateConfig();
  for (VynObjectPtrArray* list : {refFrames_, surfaces_, kinMeasureArr_}) {
    const auto* data = list->GetData();
    for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) {
      VynObject* object = data->At(i).object;
      if (object != nullptr && object->IsKindOf(VynMechObject::RuntimeClass()))
        AddParent(static_cast<VynMechObject*>(object));
    }
  }
}

void VynKinMeasureBase::AfterLoad() {
  dependentFrames_.clear();
  frameIndex_.clear();
  scratch_.assign(3 * static_cast<size_t>(dim_), 0.0);
  VynMechObject::AfterLoad();
}

void VynKinMeasureBase::CollectRefFramesAndSurfaces() {
  if (framesSetByOwner_ || refFrames_->IsDefinedInModel()) return;
  std::vector<VynObject*> frames;
  GetExpectedMembers().Collect(VynRefFrame::RuntimeClass(), frames);
  SetLength(refFrames_, static_cast<int32_t>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i)
    refFrames_->GetData()->SetAt(TObjectPtrData{frames[i], nullptr}, static_cast<int32_t>(i));
}

void VynKinMeasureBase::ComputeDimension() { SetDim(0); }

void VynKinMeasureBase::SetDim(int32_t dim) {
  dim_ = dim;
  nDim_->GetData()->SetAt(dim, 0);
}

void VynKinMeasureBase::SetUpBuffers() { VynKinMeasureBase::AfterLoad(); }

void VynKinMeasureBase::SetUpJacobianLayout() {
  segments_.clear();
  segmentIndex_.clear();
  framesPerSegment_.clear();
  for (size_t i = 0; i < dependentFrames_.size(); ++i) {
    VynRefFrame* base = dependentFrames_[i]->GetBaseFrame();
    if (base == nullptr || !base->IsKindOf(VynSeg::RuntimeClass())) continue;
    auto* segment = static_cast<VynSeg*>(base);
    auto [found, added] = segmentIndex_.emplace(segment, segments_.size());
    if (added) {
      segments_.push_back(segment);
      framesPerSegment_.emplace_back();
    }
    framesPerSegment_[found->second].push_back(i);
  }
  WriteRefFrameArr();
  const size_t frames = dependentFrames_.size();
  const int32_t shape[] = {static_cast<int32_t>(frames), dim_, 6, -2};
  jacobiansMember_->GetData()->SetDimensions(shape);
  jacobiansMember_->SetAllElements(0.0);
  jacobians_ = jacobiansMember_->GetData()->GetDoubleData();
  segmentJacobians_.assign(segments_.size(), std::vector<double>(static_cast<size_t>(dim_) * 6, 0.0));
}

void VynKinMeasureBase::WriteRefFrameArr() {
  SetLength(refFrameArr_, static_cast<int32_t>(dependentFrames_.size()));
  for (size_t i = 0; i < dependentFrames_.size(); ++i)
    refFrameArr_->GetData()->SetAt(TObjectPtrData{dependentFrames_[i], nullptr}, static_cast<int32_t>(i));
}

void VynKinMeasureBase::EvaluatePos() {
  AMechWalkSwitchOff off;
  UpdatePos();
}

void VynKinMeasureBase::EvaluateVel() {
  AMechWalkSwitchOff off;
  UpdateVel();
}

void VynKinMeasureBase::EvaluateAcc() {
  AMechWalkSwitchOff off;
  UpdateAcc();
}

void VynKinMeasureBase::EvaluateFrameJacobians() {}

void VynKinMeasureBase::EvaluateSegmentJacobians() {
  const size_t dim = static_cast<size_t>(dim_);
  for (size_t s = 0; s < segments_.size(); ++s) {
    double* rows = segmentJacobians_[s].data();
    std::fill(rows, rows + 6 * dim, 0.0);
    for (size_t f : framesPerSegment_[s]) {
      const double* r = dependentFrames_[f]->GetPosition();
      for (size_t k = 0; k < dim; ++k) {
        const double* row = jacobians_ + (f * dim + k) * 6;
        segments_[s]->AddFrameJacobianRow(rows + 6 * k, r, row, row + 3);
      }
    }
  }
}

void VynKinMeasureBase::GetPos(double* out) const { std::copy(pos_, pos_ + dim_, out); }
void VynKinMeasureBase::GetVel(double* out) const { std::copy(vel_, vel_ + dim_, out); }
void VynKinMeasureBase::GetAcc(double* out) const { std::copy(acc_, acc_ + dim_, out); }

void VynKinMeasureBase::GetSegmentJacobian(const VynSeg* segment, double* out, int32_t stride) const {
  const auto found = segmentIndex_.find(segment);
  const double* rows = found == segmentIndex_.end() ? nullptr : segmentJacobians_[found->second].data();
  for (int32_t k = 0; k < dim_; ++k)
    for (int32_t c = 0; c < 6; ++c) out[k * stride + c] = rows ? rows[6 * k + c] : 0.0;
}

void VynKinMeasureBase::CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>&, const VynRefFrame*) {}

void VynKinMeasureBase::MarkMeasureTree(VynKinMeasureBase* measure, AVynUpdateEngine& engine,
                                        void (VynKinMeasureBase::*callback)()) {
  if (measure == nullptr || measure->visited_) return;
  const auto* entries = measure->kinMeasureArr_->GetData();
  for (int32_t i = 0; i < entries->GetNumberOfElements(); ++i) {
    VynObject* entry = entries->At(i).object;
    if (entry != nullptr && entry->IsKindOf(VynKinMeasureBase::RuntimeClass()))
      MarkMeasureTree(static_cast<VynKinMeasureBase*>(entry), engine, callback);
  }
  engine.Register(measure, callback);
  measure->visited_ = true;
}
