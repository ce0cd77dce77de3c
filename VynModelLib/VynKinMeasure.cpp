// The kinematic measure base: members, dependent frames, the Jacobian
// layout and the segment Jacobians.
#include "VynModelLib/VynKinMeasure.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/GivenStorage.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"
#include "base/Check.h"

// Keeps the list of reference frames a measure depends on and turns the measure's derivatives with
// respect to those frames into rows for the segments that carry them. At setup the buffers are
// sized from the dimension, the dependent frames are added, and SetUpJacobianLayout then fixes the
// index order that the later steps share. At each step a measure either copies the values of its
// entries or recomputes itself, depending on whether its gather destination is its own buffer.
// Frame Jacobians come next, by copying or by the chain rule, and EvaluateSegmentJacobians sums
// them per segment. Entries are read through raw pointers into other measures' buffers, so those
// measures must be set up first and keep their storage.
VYN_IMPLEMENT_CLASS(VynKinMeasureBase)

namespace {

using M = AMemberAttributes;

AMemberDeclaration Detailed(VynFolder* owner, const char* name, TEvaluationMoment moment) {
  return {owner, name, M::Denied, moment, M::Detailed};
}

// The allowed class limits what the list accepts; detailed only chooses between the Detailed and
// Normal attribute.
VynObjectPtrArray* NewPtrArray(VynFolder* owner, const char* name, TEvaluationMoment moment,
                               const VynRuntimeClass* element, bool detailed = true) {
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

// Force and moment hold three values per component, so a count of 2 gives six zeros each. The
// point is a copy of the frame's position at construction and does not follow the frame
// afterwards; with a null frame it is not written here.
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
  // Three open extents, which SetUpJacobianLayout later fills with frame count, dimension and 6.
  const int32_t open3[] = {-1, -1, -1, -2};
  jacobiansMember_ =
      NewMember<VynFloat>(refFrameOutput_, ACollectedStr("Jacobians"),
                          MakeMemberAttributes({refFrameOutput_, "Jacobians", M::Denied, M::VelVar}), open3);
  // Only RefFrames gets the collecting function; the lists of shared targets are filled from the
  // same call, which is why they depend on this member.
  refFrames_->SetUpdateFunction(this, &VynKinMeasureBase::CollectRefFramesAndSurfaces);
  kinMeasureArr_->SetUpdateFunction(this, &VynKinMeasureBase::CollectKinMeasures);
  nDim_->SetUpdateFunction(this, &VynKinMeasureBase::ComputeDimension);
  AddDependentClass(VynDrawKinMeasure::RuntimeClass());
  // UpdateConfig reads these three lists to find the parents, so they have to be up to date before
  // it runs.
  for (VynValue* input : std::initializer_list<VynValue*>{refFrames_, surfaces_, kinMeasureArr_})
    GetUpdConfig()->AddDependency(input);
}

VynKinMeasureBase::~VynKinMeasureBase() = default;

// A null frame still marks the list as set by the owner, which stops the automatic collection;
// AddSharedFrameTarget relies on this.
void VynKinMeasureBase::AddRefFrame(VynRefFrame* frame) {
  framesSetByOwner_ = true;
  if (frame != nullptr) refFrames_->AddExtraInput(frame);
}

// Sizes the list for SetRefFrame to fill by index. It does not mark the list as set by the owner,
// so CollectRefFramesAndSurfaces can still replace the contents unless AddRefFrame was called or
// the model defines the list.
void VynKinMeasureBase::SetRefFrameCount(int32_t count) { SetLength(refFrames_, count); }

void VynKinMeasureBase::SetRefFrame(VynRefFrame* frame, int32_t index) {
  refFrames_->GetData()->SetAt(TObjectPtrData{frame, nullptr}, index);
}

// The order of first insertion becomes the frame's index in the Jacobians. Adding A, B, A gives A
// index 0 and B index 1; nulls and repeats change nothing.
void VynKinMeasureBase::AddDependentFrame(VynRefFrame* frame) {
  if (frame == nullptr || frameIndex_.count(frame) != 0) return;
  frameIndex_.emplace(frame, dependentFrames_.size());
  dependentFrames_.push_back(frame);
}

// Copies what the other measure holds at the time of the call, so that measure must have collected
// its own frames before.
void VynKinMeasureBase::AddDependentFramesOf(const VynKinMeasureBase* measure) {
  for (VynRefFrame* frame : measure->dependentFrames_) AddDependentFrame(frame);
}

void VynKinMeasureBase::AddKinMeasure(VynKinMeasureBase* measure) { AddKinMeasureInput(measure); }

// The first call, even with a null input, makes the index array depend on KinMeasureArr and take
// its update from there, so measures and components are filled together. The flag keeps the link
// from being made twice.
void VynKinMeasureBase::AddKinMeasureInput(VynObject* input) {
  if (!entriesSetByOwner_) {
    entriesSetByOwner_ = true;
    kinMeasureIndexArr_->AddDependencyAndUpdateSource(kinMeasureArr_);
  }
  if (input != nullptr) kinMeasureArr_->AddExtraInput(input);
}

// Mode 1 shares the frames, mode 2 the surfaces and mode 3 both; another mode records the target
// but links nothing.
void VynKinMeasureBase::AddSharedFrameTarget(VynKinMeasureBase* target, int32_t mode) {
  sharedFrameTargets_.emplace_back(target, mode);
  if (mode == 1 || mode == 3) {
    // Called with null only for its side effect: the target must not collect frames of its own
    // over the ones it is given.
    target->AddRefFrame(nullptr);
    target->refFrames_->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
    target->refFrames_->AddDependency(refFrames_);
  }
  if (mode == 2 || mode == 3) {
    target->surfaces_->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
    // The surfaces too are copied while this measure's RefFrames is updated, so the dependency is
    // on that list and not on Surfaces.
    target->surfaces_->AddDependency(refFrames_);
  }
}

// Both arrays get the same length because entry i is the pair of measure i and component i.
// SetUpEntryPointers later derives the count again from the arrays.
void VynKinMeasureBase::SetKinMeasureCount(int32_t count) {
  SetLength(kinMeasureArr_, count);
  SetLength(kinMeasureIndexArr_, count);
  entryCount_ = count;
}

// The component is a zero-based index into the measure's values. It is not checked here;
// SetUpEntryPointers throws if it is out of range.
void VynKinMeasureBase::SetKinMeasure(VynKinMeasureBase* measure, int32_t component, int32_t index) {
  kinMeasureArr_->GetData()->SetAt(TObjectPtrData{measure, nullptr}, index);
  kinMeasureIndexArr_->GetData()->SetAt(component, index);
}

// Gives null for an index out of range, an empty entry, or an object that is not a VynKinMeasure.
// SetUpEntryPointers is wider and accepts any VynKinMeasureBase, so a null here does not mean the
// entry is unused.
VynKinMeasure* VynKinMeasureBase::GetKinMeasure(int32_t index) const {
  const auto* data = kinMeasureArr_->GetData();
  if (index < 0 || index >= data->GetNumberOfElements()) return nullptr;
  VynObject* object = data->At(index).object;
  if (object == nullptr || !object->IsKindOf(VynKinMeasure::RuntimeClass())) return nullptr;
  return static_cast<VynKinMeasure*>(object);
}

// Null stands for the measure's own buffer, filled in by SetUpJacobianLayout. A different address
// is only compared, not written through: it makes the Evaluate methods call the measure's own
// update instead of copying entries.
void VynKinMeasureBase::SetGatherDestinations(double* pos, double* vel, double* acc, const double* jacobians) {
  gatherPos_ = pos;
  gatherVel_ = vel;
  gatherAcc_ = acc;
  gatherJacobians_ = jacobians;
}

// The result has one element per list entry, so indices stay those of RefFrames even where an
// entry yields null.
std::vector<VynRefFrame*> VynKinMeasureBase::ReadRefFrames() const {
  std::vector<VynRefFrame*> frames;
  const auto* data = refFrames_->GetData();
  const int32_t count = data->GetNumberOfElements();
  for (int32_t i = 0; i < count; ++i) frames.push_back(AsRefFrameOrNull(data->At(i).object));
  return frames;
}

void VynKinMeasureBase::WriteSystemDescription(std::ostream& os) const {
  os << "Segments:\n";
  for (const VynSeg* segment : segments_) os << '\t' << GetCompleteName(segment) << '\n';
  os << "\nReference Frames:\n";
  for (const VynRefFrame* frame : dependentFrames_) os << '\t' << GetCompleteName(frame) << '\n';
  os << '\n';
  VynMechObject::WriteSystemDescription(os);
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

// Drops the frames of an earlier load, so dependent frames have to be added after this call. The
// dimension must be known by now, since the scratch space is sized from it.
void VynKinMeasureBase::AfterLoad() {
  dependentFrames_.clear();
  frameIndex_.clear();
  scratch_.assign(3 * static_cast<size_t>(dim_), 0.0);
  VynMechObject::AfterLoad();
}

asg::ASGCompositeObject* VynKinMeasureBase::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  return CreateDrawnSceneNode(GetDrawNodeMakers().kinMeasureBase, container, parent, flag);
}

asg::ASGCompositeObject* VynKinMeasureBase::CreateDrawnSceneNode(AOwnDrawNodeMaker make, asg::ASGContainer* container,
                                                                 asg::ASGCompositeObject* parent, bool flag) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  asg::ASGCompositeObject* node = factory->CreateComposite(container, parent, flag, this);
  // Set before the drawing node is made, so the measure already refers to its composite while make
  // runs.
  SetSceneNode(node);
  if (make) {
    try {
      factory->AddChild(node, make(*this, container, node, true));
    } catch (...) {
      // Not yet its parent's child: nothing else would free the node.
      SetSceneNode(nullptr);
      // The measure's pointer is cleared first, so it does not refer to the node once that is
      // discarded.
      factory->DiscardNode(node);
      throw;
    }
  }
  CreateMemberSceneNodes(container, node);
  return node;
}

uint32_t VynKinMeasureBase::CountSceneNodes() const { return 1 + VynFolder::CountSceneNodes(); }

// Collects frames from the expected members only if neither an owner nor the model has supplied
// them. Sharing runs in either case, since targets need the list whatever its source.
void VynKinMeasureBase::CollectRefFramesAndSurfaces() {
  if (!framesSetByOwner_ && !refFrames_->IsDefinedInModel()) {
    std::vector<VynObject*> frames;
    GetExpectedMembers().Collect(VynRefFrame::RuntimeClass(), frames);
    SetLength(refFrames_, static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
      refFrames_->GetData()->SetAt(TObjectPtrData{frames[i], nullptr}, static_cast<int32_t>(i));
  }
  ShareFramesWithTargets();
}

// Each target gets copies of the entries, none where an entry is not of
// the kind the target takes.
void VynKinMeasureBase::ShareFramesWithTargets() {
  for (const auto& [target, mode] : sharedFrameTargets_) {
    const auto copy = [](const VynObjectPtrArray* from, VynObjectPtrArray* to, const VynRuntimeClass* kind) {
      const auto* data = from->GetData();
      const int32_t n = data->GetNumberOfElements();
      // The target gets the full length, with null where an entry is dropped, so indices agree on
      // both sides: A, an object of another kind, B becomes A, null, B.
      SetLength(to, n);
      for (int32_t i = 0; i < n; ++i) {
        VynObject* object = data->At(i).object;
        const bool keep = object != nullptr && object->IsKindOf(kind);
        to->GetData()->SetAt(TObjectPtrData{keep ? object : nullptr, nullptr}, i);
      }
    };
    if (mode == 1 || mode == 3) copy(refFrames_, target->refFrames_, VynRefFrame::RuntimeClass());
    if (mode == 2 || mode == 3) copy(surfaces_, target->surfaces_, VynSurface::RuntimeClass());
  }
}

void VynKinMeasureBase::ComputeDimension() { SetDim(0); }

// Keeps the cached dimension and the nDim member equal. Buffers and Jacobian offsets are computed
// from the cached one, so a change after setup needs the setup to be repeated.
void VynKinMeasureBase::SetDim(int32_t dim) {
  dim_ = dim;
  nDim_->GetData()->SetAt(dim, 0);
}

// The qualified call runs the base version only, not an override in a derived class. Gather
// destinations are reset here, so an owner has to set them after this call.
void VynKinMeasureBase::SetUpBuffers() {
  SetGatherDestinations(nullptr, nullptr, nullptr, nullptr);
  VynKinMeasureBase::AfterLoad();
}

// Needs the complete list of dependent frames, the dimension and the value buffers. The order
// within matters: segments, walk, Jacobian storage, entry pointers, and last the defaults for the
// gather destinations.
void VynKinMeasureBase::SetUpJacobianLayout() {
  segments_.clear();
  segmentIndex_.clear();
  std::vector<std::vector<uint32_t>> framesPerSegment;
  for (size_t i = 0; i < dependentFrames_.size(); ++i) {
    VynRefFrame* base = dependentFrames_[i]->GetBaseFrame();
    // A frame whose base is not a segment keeps its frame Jacobian but contributes to no segment.
    if (base == nullptr || !base->IsKindOf(VynSeg::RuntimeClass())) continue;
    auto* segment = static_cast<VynSeg*>(base);
    // A segment gets its place at its first appearance. Frames on S, T, S give places S = 0 and T
    // = 1, frame lists {0, 2} and {1}, and so a walk over frames 0, 2, 1.
    auto [found, added] = segmentIndex_.emplace(segment, segments_.size());
    if (added) {
      segments_.push_back(segment);
      framesPerSegment.emplace_back();
    }
    framesPerSegment[found->second].push_back(static_cast<uint32_t>(i));
  }
  // A frame on a segment is a segment or a node, whose position lives in the
  // frame's own motion state from its construction on: the pointer read
  // here is the one every later step would read, and it is never none.
  segmentWalk_.clear();
  for (size_t s = 0; s < segments_.size(); ++s)
    for (const uint32_t f : framesPerSegment[s])
      segmentWalk_.push_back({segments_[s], dependentFrames_[f]->GetPosition(), f, static_cast<uint32_t>(s)});
  WriteRefFrameArr();
  const size_t frames = dependentFrames_.size();
  // Row k of frame f starts at (f * dim + k) * 6. With dimension 3, row 1 of frame 2 starts at (2
  // * 3 + 1) * 6 = 42.
  const int32_t shape[] = {static_cast<int32_t>(frames), dim_, 6, -2};
  jacobiansMember_->GetData()->SetDimensions(shape);
  jacobiansMember_->SetAllElements(0.0);
  // Read after the resize, so the pointer belongs to the storage of the new shape.
  jacobians_ = jacobiansMember_->GetData()->GetDoubleData();
  SetUpEntryPointers();
  const size_t rows = segments_.size() * static_cast<size_t>(dim_) * 6;
  keptPositions_ = static_cast<uint32_t>(rows);
  // One buffer holds the segment rows and, behind them, three coordinates per walk step if
  // positions are kept. Two segments at dimension 3 take 36 values, so the kept positions start at
  // index 36.
  segmentJacobians_.assign(rows + (keepsFramePositions_ ? 3 * segmentWalk_.size() : 0), 0.0);
  RefreshKeptFramePositions();
  if (gatherPos_ == nullptr) gatherPos_ = pos_;
  if (gatherVel_ == nullptr) gatherVel_ = vel_;
  if (gatherAcc_ == nullptr) gatherAcc_ = acc_;
  if (gatherJacobians_ == nullptr) gatherJacobians_ = jacobians_;
}

// An entry without a measure, or with a component the measure does not
// have, is an owner's fault: it would read outside the measure's buffers.
void VynKinMeasureBase::SetUpEntryPointers() {
  entryPos_.clear();
  entryVel_.clear();
  entryAcc_.clear();
  // Cleared before the checks below, so that a throw leaves null instead of pointers to the
  // previous entries.
  for (const double* const*& from : entryFrom_) from = nullptr;
  entryRows_.assign(dependentFrames_.size(), {});
  entryFrames_.clear();
  const auto* measures = kinMeasureArr_->GetData();
  const auto* components = kinMeasureIndexArr_->GetData();
  entryCount_ = std::min(measures->GetNumberOfElements(), components->GetNumberOfElements());
  for (int32_t b = 0; b < entryCount_; ++b) {
    VynObject* object = measures->At(b).object;
    const int32_t h = components->At(b);
    if (object == nullptr || !object->IsKindOf(VynKinMeasureBase::RuntimeClass()))
      throw std::logic_error("entry " + std::to_string(b) + " of KinMeasureArr holds no kinematic measure");
    auto* m = static_cast<VynKinMeasureBase*>(object);
    // A null position pointer means the measure has no value buffers yet, so entries must be set
    // up before the measures that use them.
    if (h < 0 || h >= m->dim_ || m->pos_ == nullptr)
      throw std::logic_error("entry " + std::to_string(b) + " selects a component its measure does not have");
    entryPos_.push_back(m->pos_ + h);
    entryVel_.push_back(m->vel_ + h);
    entryAcc_.push_back(m->acc_ + h);
    entryFrames_.emplace_back();
    for (size_t j = 0; j < dependentFrames_.size(); ++j) {
      const auto found = m->frameIndex_.find(dependentFrames_[j]);
      const bool has = found != m->frameIndex_.end() && m->jacobians_ != nullptr;
      // Indexed by frame, then entry; null means the entry's measure does not depend on that frame
      // or has no Jacobians. For a measure of dimension 3, component 2 of its frame 1 starts at (1
      // * 3 + 2) * 6 = 30.
      entryRows_[j].push_back(has ? m->jacobians_ + (found->second * m->dim_ + h) * 6 : nullptr);
      // The same rows seen from the entry, without the nulls, so the chain rule visits only frames
      // the entry reaches.
      if (has) entryFrames_.back().emplace_back(j, entryRows_[j].back());
    }
  }
  entrySaved_.assign(static_cast<size_t>(entryCount_), 0.0);
  entryFrom_[0] = entryPos_.data();
  entryFrom_[1] = entryVel_.data();
  entryFrom_[2] = entryAcc_.data();
  // The copies go behind the level's values when these are in the object,
  // so that a gather reads and writes the same line or two. GatherEntries
  // writes entryCount_ values: a count above nDim keeps the vectors.
  const double* values[3] = {pos_, vel_, acc_};
  const size_t count = static_cast<size_t>(entryCount_);
  for (int level = 0; level < 3; ++level) {
    // Values stored in the object take the first dim_ places and the pointers follow. With
    // dimension 3 and two entries, (3 + 2) * 8 = 40 bytes must fit; otherwise the vectors stay in
    // use.
    const size_t offset = values[level] == LevelValues(level) ? static_cast<size_t>(dim_) : 0;
    if (count == 0 || entryCount_ > dim_ || (offset + count) * sizeof(double) > kLevelBytes) continue;
    auto* copy = reinterpret_cast<const double**>(levels_[level] + offset * sizeof(double));
    std::copy_n(entryFrom_[level], count, copy);
    entryFrom_[level] = copy;
  }
}

void VynKinMeasureBase::ForgetEntryCopies() {
  entryFrom_[0] = entryPos_.data();
  entryFrom_[1] = entryVel_.data();
  entryFrom_[2] = entryAcc_.data();
}

// The pointer copies may lie in the storage about to hold values, so reading goes back to the
// vectors first. SetUpEntryPointers can place new copies afterwards. Returns the address where the
// values really are: in the object if they fit, else the member's own data.
double* VynKinMeasureBase::KeepValuesInObject(VynFloat* member, int level) {
  ForgetEntryCopies();
  AData* data = member->GetData();
  if (dim_ > kValuesInObject || !UseGivenStorageIfFits<AFloatData>(data, LevelValues(level), dim_))
    return data->GetDoubleData();
  return LevelValues(level);
}

// Written in the order of the dependent frames, so element i names the frame of block i in
// Jacobians.
void VynKinMeasureBase::WriteRefFrameArr() {
  SetLength(refFrameArr_, static_cast<int32_t>(dependentFrames_.size()));
  for (size_t i = 0; i < dependentFrames_.size(); ++i)
    refFrameArr_->GetData()->SetAt(TObjectPtrData{dependentFrames_[i], nullptr}, static_cast<int32_t>(i));
}

// With its own buffer as destination, the measure's values are its entries and are copied. Any
// other destination means the values have to be computed by UpdatePos. The velocity and
// acceleration versions decide in the same way, each on its own pointer.
void VynKinMeasureBase::EvaluatePos() {
  if (gatherPos_ != pos_) {
    AMechWalkSwitchOff off;
    UpdatePos();
    return;
  }
  for (int32_t i = 0; i < entryCount_; ++i) gatherPos_[i] = *entryPos_[i];
}

void VynKinMeasureBase::EvaluateVel() {
  if (gatherVel_ != vel_) {
    AMechWalkSwitchOff off;
    UpdateVel();
    return;
  }
  for (int32_t i = 0; i < entryCount_; ++i) gatherVel_[i] = *entryVel_[i];
}

void VynKinMeasureBase::EvaluateAcc() {
  if (gatherAcc_ != acc_) {
    AMechWalkSwitchOff off;
    UpdateAcc();
    return;
  }
  for (int32_t i = 0; i < entryCount_; ++i) gatherAcc_[i] = *entryAcc_[i];
}

// Copies without looking at the gather destination, through the pointers that may lie next to the
// values. Level 0 is position, 1 velocity, and another value acceleration.
void VynKinMeasureBase::GatherEntries(int level) {
  double* to = level == 0 ? pos_ : level == 1 ? vel_ : acc_;
  const double* const* from = entryFrom_[level];
  for (int32_t i = 0; i < entryCount_; ++i) to[i] = *from[i];
}

// A measure that computes its values needs the chain rule; for one that copies them, row j is
// simply the row of entry j.
void VynKinMeasureBase::EvaluateFrameJacobians() {
  if (gatherJacobians_ != jacobians_) {
    EvaluateChainRuleJacobians();
    return;
  }
  const size_t entries = static_cast<size_t>(entryCount_);
  for (size_t i = 0; i < entryRows_.size(); ++i) {
    for (size_t j = 0; j < entries; ++j) {
      const double* row = entryRows_[i][j];
      // A null row is skipped, and its block keeps the zeros from SetUpJacobianLayout.
      if (row != nullptr) std::copy(row, row + 6, jacobians_ + (i * entries + j) * 6);
    }
  }
}

namespace {

// Puts the entries' velocities back on every exit, also when the measure's
// velocity update throws.
class AEntryVelocityGuard {
 public:
  // The save vector must already have a place per entry; SetUpEntryPointers sizes it.
  AEntryVelocityGuard(const std::vector<double*>& entries, std::vector<double>& saved)
      : entries_(entries), saved_(saved) {
    for (size_t i = 0; i < entries_.size(); ++i) saved_[i] = *entries_[i];
  }
  // The pointers lead into the velocity buffers of other measures, which would otherwise keep the
  // trial values.
  ~AEntryVelocityGuard() {
    for (size_t i = 0; i < entries_.size(); ++i) *entries_[i] = saved_[i];
  }
  AEntryVelocityGuard(const AEntryVelocityGuard&) = delete;
  AEntryVelocityGuard& operator=(const AEntryVelocityGuard&) = delete;

 private:
  const std::vector<double*>& entries_;
  std::vector<double>& saved_;
};

}  // namespace

// The velocity is affine in the entries' velocities at a fixed pose and
// time: a unit entry velocity less the velocity at rest is the exact
// derivative, which the sub-measure's rows carry to the frames.
void VynKinMeasureBase::EvaluateChainRuleJacobians() {
  const size_t dim = static_cast<size_t>(dim_);
  // The first dim values of the scratch space hold the velocity at rest, the next dim the change
  // caused by one entry.
  double* reference = scratch_.data();
  {
    AMechWalkSwitchOff off;
    AEntryVelocityGuard guard(entryVel_, entrySaved_);
    for (double* v : entryVel_) *v = 0.0;
    std::fill(jacobians_, jacobians_ + entryRows_.size() * dim * 6, 0.0);
    // With all entry velocities at zero this gives the part that does not depend on them, such as
    // a prescribed motion in time.
    UpdateVel();
    std::copy(vel_, vel_ + dim, reference);
    double* change = reference + dim;
    for (size_t i = 0; i < entryVel_.size(); ++i) {
      *entryVel_[i] = 1.0;
      UpdateVel();
      // For a velocity of 2a + 5 the rest value is 5 and the unit value 7, so the change is 2, the
      // derivative with respect to a.
      for (size_t k = 0; k < dim; ++k) change[k] = vel_[k] - reference[k];
      for (const auto& [j, r] : entryFrames_[i]) {
        // Contributions are added because several entries may depend on the same frame; this is
        // why the block was zeroed above.
        double* out = jacobians_ + j * dim * 6;
        for (size_t k = 0; k < dim; ++k, out += 6)
          for (int c = 0; c < 6; ++c) out[c] += r[c] * change[k];
      }
      *entryVel_[i] = 0.0;
    }
  }
  AMechWalkSwitchOff off;
  // The guard has left its scope and restored the entries, so this brings the measure's velocity
  // back to the current state. Placed inside the block, it would still see zeros.
  UpdateVel();
}

// The copies are in walk order and go stale when frames move, so they have to be refreshed before
// EvaluateSegmentJacobians reads them.
void VynKinMeasureBase::RefreshKeptFramePositions() {
  if (!keepsFramePositions_) return;
  double* const kept = segmentJacobians_.data() + keptPositions_;
  for (size_t k = 0; k < segmentWalk_.size(); ++k) std::copy_n(segmentWalk_[k].position, 3, kept + 3 * k);
}

void VynKinMeasureBase::EvaluateSegmentJacobians() {
  const size_t dim = static_cast<size_t>(dim_);
  // Every segment has a frame, and the walk takes the segments one after
  // the other: the first step on a segment writes its rows, and they need
  // not be cleared first.
  double* const rows = segmentJacobians_.data();
  const double* const kept = keepsFramePositions_ ? rows + keptPositions_ : nullptr;
  // Every frame is an object of its own, far from the others in memory, and
  // a step passes through hundreds of them: without kept positions, read all
  // positions first, so the reads wait together rather than one after
  // another in the sums below.
  constexpr size_t kGathered = 16;
  const AWalkStep* const walk = segmentWalk_.data();
  const size_t steps = segmentWalk_.size();
  double gathered[kGathered][3];
  // Beyond 16 steps the local array is too small, and each position is read from its frame when
  // needed.
  const bool gather = kept == nullptr && steps <= kGathered;
  if (gather)
    for (size_t k = 0; k < steps; ++k) {
      const double* p = walk[k].position;
      gathered[k][0] = p[0];
      gathered[k][1] = p[1];
      gathered[k][2] = p[2];
    }
  const double* const jacobians = jacobians_;
  for (size_t k = 0; k < steps; ++k) {
    const AWalkStep& step = walk[k];
    double* const out = rows + step.place * 6 * dim;
    // All three sources give the position for step k; they differ only in where it is read.
    const double* const p = kept != nullptr ? kept + 3 * k : gather ? gathered[k] : step.position;
    const double* const frameRows = jacobians + step.frame * dim * 6;
    // The walk is grouped by segment, so a change of place marks a first step. Places 0, 0, 1 lead
    // to set, add, set; an ungrouped walk would overwrite sums already made.
    if (k == 0 || walk[k - 1].place != step.place)
      step.segment->SetFrameJacobianRows(out, p, frameRows, dim);
    else
      step.segment->AddFrameJacobianRows(out, p, frameRows, dim);
  }
}

void VynKinMeasureBase::GetPos(double* out) const { std::copy(pos_, pos_ + dim_, out); }
void VynKinMeasureBase::GetVel(double* out) const { std::copy(vel_, vel_ + dim_, out); }
void VynKinMeasureBase::GetAcc(double* out) const { std::copy(acc_, acc_ + dim_, out); }

// The three searches give the same rows, or null for a segment the measure does not reach. The
// second helps when many frames share few segments, such as 12 frames on 3 segments.
const double* VynKinMeasureBase::FindSegmentJacobianRows(const VynSeg* segment) const {
  // A measure reaches a few segments: looking along them beats hashing.
  constexpr size_t kScanned = 8;
  // The walk is what the step read last, so it is at hand where segments_
  // may no longer be.
  if (segmentWalk_.size() <= kScanned) {
    for (const AWalkStep& step : segmentWalk_)
      if (step.segment == segment) return segmentJacobians_.data() + step.place * 6 * static_cast<size_t>(dim_);
    return nullptr;
  }
  if (segments_.size() <= kScanned) {
    for (size_t s = 0; s < segments_.size(); ++s)
      if (segments_[s] == segment) return segmentJacobians_.data() + s * 6 * static_cast<size_t>(dim_);
    return nullptr;
  }
  const auto found = segmentIndex_.find(segment);
  return found != segmentIndex_.end() ? segmentJacobians_.data() + found->second * 6 * static_cast<size_t>(dim_)
                                      : nullptr;
}

// The stride counts values between the starts of rows and must be at least 6 to keep rows apart.
// Columns beyond the sixth are left alone, and an unreached segment gives zeros.
void VynKinMeasureBase::GetSegmentJacobian(const VynSeg* segment, double* out, int32_t stride) const {
  const double* rows = FindSegmentJacobianRows(segment);
  for (int32_t k = 0; k < dim_; ++k)
    for (int32_t c = 0; c < 6; ++c) out[k * stride + c] = rows ? rows[6 * k + c] : 0.0;
}

// The base contributes no force measures and leaves the list as it is.
void VynKinMeasureBase::CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>&, const VynRefFrame*) {}

// Registers entries before the measure that reads them, so updates run from the inputs upwards if
// the engine keeps the order of registration. A measure used by several others is registered once.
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
  // Set after the recursion, so the entries must not lead back to the measure itself. It is not
  // cleared here: a measure still marked is skipped by a later call.
  measure->visited_ = true;
}
