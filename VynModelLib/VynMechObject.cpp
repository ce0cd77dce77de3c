#include "VynModelLib/VynMechObject.h"

#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynMechObject)
VYN_IMPLEMENT_CLASS(VynConstitutiveModel)

int32_t VynMechObject::EvaluationCounter = 0;
bool VynMechObject::DependencyWalkOn = true;

namespace {

// Clears the level's in-progress bit however the walk ends.
class AWalkMark {
 public:
  AWalkMark(uint8_t& bits, uint8_t bit) : bits_(bits), bit_(bit) { bits_ |= bit_; }
  ~AWalkMark() { bits_ &= static_cast<uint8_t>(~bit_); }
  AWalkMark(const AWalkMark&) = delete;
  AWalkMark& operator=(const AWalkMark&) = delete;

 private:
  uint8_t& bits_;
  uint8_t bit_;
};

}  // namespace

VynMechObject::VynMechObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : Vyn3DObject(owner, name, std::move(attributes)),
      dependencies_(new VynPick<VynMechObject, VynPick_PickPolicy<VynMechObject>>(this)) {
  t_ = NewMember<VynVar>({this, "t", AMemberAttributes::Denied, AMemberAttributes::TimeVar, AMemberAttributes::Normal});
  GetUpdOutput()->AddDependency(t_);
}

VynMechObject::~VynMechObject() = default;

bool VynMechObject::OnEvaluationMomentStart(TEvaluationMoment moment) {
  if (moment != AMemberAttributes::PosVar) return false;
  CallResetUpdateStamps();
  return true;
}

bool VynMechObject::OnEvaluationMoment(TEvaluationMoment moment) {
  switch (moment) {
    case AMemberAttributes::PosVar:
      UpdatePos();
      return true;
    case AMemberAttributes::VelVar:
      UpdateVel();
      return true;
    case AMemberAttributes::AccVar:
      UpdateAcc();
      return true;
    case AMemberAttributes::ForceVar:
      UpdateForce();
      return true;
    default:
      return false;
  }
}

void VynMechObject::UpdateConfig() {
  parents_.clear();
  int32_t count = 0;
  GetUpdConfig()->GetData()->GetInt(count, 0);
  GetUpdConfig()->GetData()->SetInt(count + 1, 0);
}

void VynMechObject::AfterLoad() {
  dependentSet_.clear();
  dependentSet_.rehash(8);
  for (VynObject* member : GetMembers()) {
    if (!member) continue;
    for (const VynRuntimeClass* record : dependentClasses_)
      if (member->IsKindOf(record)) dependentSet_.insert(member);
  }
}

const double* VynMechObject::GetPosition() const {
  const VynRefFrame* frame = GetRefFrame();
  return frame ? frame->GetPosition() : nullptr;
}

const double* VynMechObject::GetAxes() const {
  const VynRefFrame* frame = GetRefFrame();
  return frame ? frame->GetAxes() : nullptr;
}

const double* VynMechObject::GetEulerParameters() const {
  const VynRefFrame* frame = GetRefFrame();
  return frame ? frame->GetEulerParameters() : nullptr;
}

void VynMechObject::ResetUpdateStamps() { stamps_.fill(0); }

void VynMechObject::SetTime(double time) { t_->GetData()->GetDoubleData()[0] = time; }

void VynMechObject::UpdateLevel(EMechLevel level) {
  switch (level) {
    case EMechLevel::Pos:
      UpdatePos();
      break;
    case EMechLevel::Vel:
      UpdateVel();
      break;
    case EMechLevel::Acc:
      UpdateAcc();
      break;
    case EMechLevel::Force:
      UpdateForce();
      break;
  }
}

void VynMechObject::RefillWalkList() {
  const size_t count = dependencies_->Size();
  walkMore_.clear();
  if (count <= walkInline_.size()) {
    for (size_t i = 0; i < count; ++i) walkInline_[i] = dependencies_->GetAt(i);
    walkItems_ = walkInline_.data();
  } else {
    for (size_t i = 0; i < count; ++i) walkMore_.push_back(dependencies_->GetAt(i));
    walkItems_ = walkMore_.data();
  }
  walkCount_ = static_cast<uint32_t>(count);
  walkStamp_ = GetChangeCounter();
  walkListFilled_ = true;
}

void VynMechObject::Walk(EMechLevel level) {
  if (!DependencyWalkOn) return;
  const size_t index = static_cast<size_t>(level);
  const AWalkMark mark(walking_, LevelBit(level));
  if (!IsWalkListCurrent()) RefillWalkList();
  const size_t count = walkCount_;
  for (size_t i = 0; i < count; ++i) {
    // An update may change the member list; the list is refilled then.
    if (!IsWalkListCurrent()) {
      RefillWalkList();
      if (i >= walkCount_) break;
    }
    VynMechObject* dependency = walkItems_[i];
    if (dependency->stamps_[index] != EvaluationCounter && !dependency->IsWalking(level))
      dependency->UpdateLevel(level);
  }
  stamps_[index] = EvaluationCounter;
}

VynRefFrame* VynMechObject::AsRefFrameOrNull(VynObject* object) {
  if (!object || !object->IsKindOf(VynRefFrame::RuntimeClass())) return nullptr;
  return static_cast<VynRefFrame*>(object);
}

VynConstitutiveModel::~VynConstitutiveModel() = default;

VynMat33* NewMat33Member(const AMemberDeclaration& declaration) { return NewMember<VynMat33>(declaration); }

VynVec3* NewVec3Member(const AMemberDeclaration& declaration) { return NewMember<VynVec3>(declaration); }
