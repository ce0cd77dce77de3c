// The centre-of-mass measure: gathering the segments, the total mass, and
// the mass-weighted means of their centres of mass.
#include "VynModelLib/VynKinCoM.h"

#include <unordered_set>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"

// Measures the common centre of mass of all segments found among its members, at position,
// velocity and acceleration level. AfterLoad gathers the segments once, and their order is shared
// by SegNames and the Jacobian rows. Validation of the design values then sums the masses; it must
// precede the updates, because they scale by the inverse mass. Each update brings the segments to
// its own level before averaging.
VYN_IMPLEMENT_CLASS(VynKinCoM)

namespace {

using M = AMemberAttributes;

}  // namespace

VynKinCoM::VynKinCoM(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinLinear(owner, name, std::move(attributes)) {
  massMember_ = NewMember<VynVar>({this, "MassTotal", M::Denied, M::TimeVar});
  segNames_ = NewMember<VynStringArray>({this, "SegNames", M::Denied, M::ConfigVar});
  GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  GetExpectedMembers().Add(VynSeg::RuntimeClass(), 1, 0, -1);
}

VynKinCoM::~VynKinCoM() = default;

void VynKinCoM::ComputeDimension() { SetDim(3); }

// The total is computed at DesignVar but written to MassTotal at TimeVar, the moment that member
// is declared with.
bool VynKinCoM::OnEvaluationMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinLinear::OnEvaluationMoment(moment);
  if (moment != M::TimeVar) return inherited;
  massMember_->GetData()->GetDoubleData()[0] = massTotal_;
  return true;
}

// The sum starts from zero each time, so a repeated validation does not add up. Masses 2 and 3
// give a total of 5 and an inverse of 0.2. The negated test also catches NaN, and single massless
// segments pass as long as the total is positive.
bool VynKinCoM::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinLinear::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  massTotal_ = 0.0;
  for (const VynSeg* segment : segs_) massTotal_ += segment->GetMass();
  if (!(massTotal_ > 0.0))
    VynErrorInObject_IncompleteCppCodedError(this, "The total mass of all segments must be positive", 5).Raise();
  inverseMass_ = 1.0 / massTotal_;
  return true;
}

// Walks the member tree depth first with an explicit stack. Members are pushed in reverse so that
// they are popped in their own order, and the contents of a segment are searched too.
std::vector<VynSeg*> VynKinCoM::GatherSegments() {
  std::vector<VynSeg*> found;
  std::unordered_set<const VynObject*> seen = {this};
  std::vector<VynObject*> stack;
  const auto push = [&stack](const VynFolder* folder) {
    const auto& members = folder->GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it)
      if (*it != nullptr) stack.push_back(*it);
  };
  push(this);
  while (!stack.empty()) {
    VynObject* object = stack.back();
    stack.pop_back();
    // References are resolved before the lookup in seen, so a segment reached both directly and by
    // reference counts once and its mass is not doubled.
    if (VynRefObject::IsRef(object)) object = static_cast<VynRefObject*>(object)->GetTarget();
    if (object == nullptr || !seen.insert(object).second) continue;
    if (object->IsKindOf(VynSeg::RuntimeClass())) found.push_back(static_cast<VynSeg*>(object));
    if (object->IsKindOf(VynFolder::RuntimeClass())) push(static_cast<VynFolder*>(object));
  }
  return found;
}

void VynKinCoM::AfterLoad() {
  SetUpBuffers();
  segs_ = GatherSegments();
  for (VynSeg* segment : segs_) {
    VynConfigFolder::Configure(segment);
    AddConfigDependency(segment);
    AddDependentFrame(segment);
  }
  // Follows the loop because the segments must be registered as dependent frames before the layout
  // is made.
  SetUpJacobianLayout();
  const int32_t shape[] = {static_cast<int32_t>(segs_.size()), -2};
  segNames_->GetData()->SetDimensions(shape);
  for (size_t i = 0; i < segs_.size(); ++i)
    segNames_->GetData()->SetAt(ACollectedStr::Get(GetCompleteName(segs_[i]).c_str()), static_cast<int32_t>(i));
}

// Skips segments already stamped for this evaluation, and those whose update is under way, so a
// circular dependency does not recurse. With the walk switched off, the segments' present values
// are used.
void VynKinCoM::UpdateSegments(EMechLevel level) const {
  if (!VynMechObject::DependencyWalkOn) return;
  for (VynSeg* segment : segs_)
    if (segment->GetStamp(level) != VynMechObject::EvaluationCounter && !segment->IsWalking(level))
      segment->UpdateLevel(level);
}

// Masses 2 and 3 at x = 0 and x = 1 give 0.2 * 3 = 0.6. The masses are constant, so the same mean
// holds for velocities and accelerations.
template <typename Query>
void VynKinCoM::WeightedMean(double* out, Query query) const {
  double sum[3] = {0.0, 0.0, 0.0}, point[3];
  for (const VynSeg* segment : segs_) {
    (segment->*query)(point);
    const double m = segment->GetMass();
    for (int i = 0; i < 3; ++i) sum[i] += m * point[i];
  }
  for (int i = 0; i < 3; ++i) out[i] = inverseMass_ * sum[i];
}

void VynKinCoM::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  UpdateSegments(EMechLevel::Pos);
  WeightedMean(pos_, &VynSeg::GetCoMPos);
}

void VynKinCoM::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  UpdateSegments(EMechLevel::Vel);
  WeightedMean(vel_, &VynSeg::GetCoMVel);
}

void VynKinCoM::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  UpdateSegments(EMechLevel::Acc);
  WeightedMean(acc_, &VynSeg::GetCoMAcc);
}

// Segment i moves its centre of mass at rDot + omega × c_i (c_i from its
// origin, global): the rows the unit steps of the measure base would give,
// m_i/M times [I, [c_i]×ᵀ], without evaluating the velocity again.
void VynKinCoM::EvaluateFrameJacobians() {
  double* jacobians = MutableFrameJacobians();
  for (size_t i = 0; i < segs_.size(); ++i) {
    const VynSeg* segment = segs_[i];
    const double weight = segment->GetMass() * inverseMass_;
    double c[3];
    segment->GetCoMPos(c);
    // Turns the global position into the offset from the segment's origin, which is the lever arm
    // of a rotation.
    for (int k = 0; k < 3; ++k) c[k] -= segment->GetPosition()[k];
    for (int col = 0; col < 3; ++col) {
      double unit[3] = {0.0, 0.0, 0.0}, turned[3];
      unit[col] = 1.0;
      vec3::Cross(unit, c, turned);
      for (int k = 0; k < 3; ++k) {
        // Each segment has three rows of six values: row k = 1 of segment 1 starts at 24. Columns
        // 0 to 2 are translation, 3 to 5 rotation.
        double* row = jacobians + (3 * i + k) * 6;
        row[col] = k == col ? weight : 0.0;
        // For c = (1, 0, 0) and a unit turn about z, turned is (0, 1, 0), so with weight 0.4 the y
        // row gets 0.4 in column 5.
        row[3 + col] = weight * turned[k];
      }
    }
  }
}
