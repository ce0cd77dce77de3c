#include "VynModelLib/VynMechObject.h"

#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynMuscleModel.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynMechObject)
VYN_IMPLEMENT_CLASS(VynConstitutiveModel)

int32_t VynMechObject::EvaluationCounter = 0;
bool VynMechObject::DependencyWalkOn = true;
int32_t VynMechObject::HandledForceSweep = -1;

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

// What the force-level walks have learnt, kept in the bits of an object's
// walk marks above the four levels' bits. Most objects of a model are frames
// and nodes that have no force level of their own: a force sweep that walked
// into them only to stamp them read one object after another from memory.
// So an object learns once whether its members, at any depth, have a force
// level, and when none has it stamps itself without walking them.
constexpr uint8_t kForceKnown = 1u << 4;    // the object's own answer is known
constexpr uint8_t kForceInert = 1u << 5;    // nothing at or below the object has a force level
constexpr uint8_t kMembersKnown = 1u << 6;  // the answer for the object's members is known
constexpr uint8_t kMembersInert = 1u << 7;  // none of the members, at any depth, has a force level
constexpr uint8_t kForceLearnt = kForceKnown | kForceInert | kMembersKnown | kMembersInert;

// The marks of every object that has learnt something. Whatever can change
// an answer (a member list refilled, an object made or destroyed) forgets
// them all; they are learnt again at the next force walk.
std::vector<uint8_t*>& LearntMarks() {
  static auto* marks = new std::vector<uint8_t*>;  // outlives every object
  return *marks;
}

void Learn(uint8_t& marks, uint8_t bits) {
  if ((marks & kForceLearnt) == 0) LearntMarks().push_back(&marks);
  marks |= bits;
}

void ForgetForceLevels() {
  std::vector<uint8_t*>& marks = LearntMarks();
  for (uint8_t* bits : marks) *bits &= static_cast<uint8_t>(~kForceLearnt);
  marks.clear();
}

// Classes whose force level is the walk alone, in every subclass: frames,
// muscle models, and kinematic measures other than forces.
bool HasNoForceLevelOfItsOwn(const VynMechObject* object) {
  if (object->IsKindOf(VynRefFrame::RuntimeClass()) || object->IsKindOf(VynMuscleModel::RuntimeClass())) return true;
  return object->IsKindOf(VynKinMeasureBase::RuntimeClass()) && !object->IsKindOf(VynForceBase::RuntimeClass());
}

}  // namespace

VynMechObject::VynMechObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : Vyn3DObject(owner, name, std::move(attributes)),
      dependencies_(new VynPick<VynMechObject, VynPick_PickPolicy<VynMechObject>>(this)) {
  t_ = NewMember<VynVar>({this, "t", AMemberAttributes::Denied, AMemberAttributes::TimeVar, AMemberAttributes::Normal});
  GetUpdOutput()->AddDependency(t_);
  // A new object may become a member of one that was found to have none
  // with a force level.
  ForgetForceLevels();
}

VynMechObject::~VynMechObject() {
  if ((walk_.walking & kForceLearnt) != 0) ForgetForceLevels();
}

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
      // Right after a study's force sweep nothing has moved since the sweep
      // ran this object's level, which would compute the same values again.
      if (HandledForceSweep != EvaluationCounter || GetStamp(EMechLevel::Force) != EvaluationCounter) UpdateForce();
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

void VynMechObject::ResetUpdateStamps() {
  walk_.stamps.fill(0);
  // A reset starts a run or an evaluation afresh: a member list changed
  // since the last force walk is read again.
  ForgetForceLevels();
}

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
  if (count <= walk_.items.size()) {
    for (size_t i = 0; i < count; ++i) walk_.items[i] = dependencies_->GetAt(i);
  } else {
    for (size_t i = 0; i < count; ++i) walkMore_.push_back(dependencies_->GetAt(i));
  }
  walk_.count = static_cast<uint32_t>(count);
  walk_.changes = GetChangeCounter();
  walk_.anyChanges = folderchanges::Stamp();
  walk_.filled = true;
  ForgetForceLevels();
}

void VynMechObject::Walk(EMechLevel level) {
  if (!DependencyWalkOn) return;
  const size_t index = static_cast<size_t>(level);
  const AWalkMark mark(walk_.walking, LevelBit(level));
  if (!IsWalkListCurrent()) RefillWalkList();
  if (level == EMechLevel::Force) {
    // Whether nothing at or below an object has a force level of its own.
    // An object is taken to have one while its answer is being worked out,
    // so an object reachable from itself is simply walked.
    struct AForceLevels {
      static bool NoneIn(VynMechObject* object) {
        VynMechObject* const* items = object->WalkItems();
        for (uint32_t i = 0; i < object->walk_.count; ++i)
          if (!NoneAtOrBelow(items[i])) return false;
        return true;
      }
      static bool NoneAtOrBelow(VynMechObject* object) {
        uint8_t& marks = object->walk_.walking;
        if ((marks & kForceKnown) != 0) return (marks & kForceInert) != 0;
        if (!object->IsWalkListCurrent()) object->RefillWalkList();
        Learn(marks, kForceKnown);
        if (!HasNoForceLevelOfItsOwn(object) || !NoneIn(object)) return false;
        Learn(marks, kForceKnown | kForceInert);
        return true;
      }
    };
    if ((walk_.walking & kMembersKnown) == 0) {
      const bool none = AForceLevels::NoneIn(this);
      Learn(walk_.walking, none ? kMembersKnown | kMembersInert : kMembersKnown);
    }
    if ((walk_.walking & kMembersInert) != 0) {
      walk_.stamps[static_cast<size_t>(level)] = EvaluationCounter;
      return;
    }
  }
  const size_t count = walk_.count;
  VynMechObject* const* items = WalkItems();
  for (size_t i = 0; i < count; ++i) {
    VynMechObject* dependency = items[i];
    if (dependency->walk_.stamps[index] == EvaluationCounter || dependency->IsWalking(level)) continue;
    dependency->UpdateLevel(level);
    // Only an update may change the member list; the list is refilled then.
    if (!IsWalkListCurrent()) {
      RefillWalkList();
      if (i + 1 >= walk_.count) break;
      items = WalkItems();
    }
  }
  walk_.stamps[index] = EvaluationCounter;
}

VynRefFrame* VynMechObject::AsRefFrameOrNull(VynObject* object) {
  if (!object || !object->IsKindOf(VynRefFrame::RuntimeClass())) return nullptr;
  return static_cast<VynRefFrame*>(object);
}

VynConstitutiveModel::~VynConstitutiveModel() = default;

VynMat33* NewMat33Member(const AMemberDeclaration& declaration) { return NewMember<VynMat33>(declaration); }

VynVec3* NewVec3Member(const AMemberDeclaration& declaration) { return NewMember<VynVec3>(declaration); }
