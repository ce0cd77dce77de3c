#include "tests/VynModelLib/support/MechTestStudy.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ConfigFolder.h"

namespace mechtest {

MechTestStudy::MechTestStudy(VynFolder* root) {
  for (VynObject* object : CollectObjectsOfClass(root, VynMechObject::RuntimeClass())) {
    auto* mech = static_cast<VynMechObject*>(object);
    mech->SetOwningStudy(this);
    all_.push_back(mech);
    if (mech->IsKindOf(VynFixedRefFrame::RuntimeClass())) {
      fixedFrames_.push_back(mech);
    } else if (mech->IsKindOf(VynMovingRefFrame::RuntimeClass())) {
      segments_.push_back(mech);
      if (mech->IsKindOf(VynSeg::RuntimeClass())) segs_.push_back(static_cast<VynSeg*>(mech));
    } else if (mech->IsKindOf(VynKinEq::RuntimeClass())) {
      kinConstraints_.push_back(mech);
      kinEqs_.push_back(static_cast<VynKinEq*>(mech));
    } else if (mech->IsKindOf(VynReacForce::RuntimeClass())) {
      reactionForces_.push_back(mech);
    } else if (mech->IsKindOf(VynAppliedForce::RuntimeClass())) {
      appliedForces_.push_back(mech);
    }
  }
}

MechTestStudy::~MechTestStudy() {
  for (VynMechObject* object : all_)
    if (object->GetOwningStudy() == this) object->SetOwningStudy(nullptr);
}

void MechTestStudy::GetGravity(double gravity[3]) const {
  for (int i = 0; i < 3; ++i) gravity[i] = gravity_[i];
}

void MechTestStudy::ResetToLoadTimePositions(double tStart) {
  VynMechObject::EvaluationCounter = 0;
  for (VynMechObject* segment : segments_) segment->ResetUpdateStamps();
  for (VynMechObject* object : all_)
    if (!object->IsKindOf(VynMovingRefFrame::RuntimeClass())) object->ResetUpdateStamps();
  SetTime(tStart);
}

void MechTestStudy::SetTime(double time) {
  for (VynMechObject* object : all_) object->SetTime(time);
}

void MechTestStudy::UpdatePositions() {
  ++VynMechObject::EvaluationCounter;
  for (VynMechObject* frame : fixedFrames_) frame->UpdatePos();
  for (VynMechObject* segment : segments_) segment->UpdatePos();
  for (VynMechObject* constraint : kinConstraints_) constraint->UpdatePos();
}

void MechTestStudy::UpdateVelocities() {
  ++VynMechObject::EvaluationCounter;
  for (VynMechObject* segment : segments_) segment->UpdateVel();
  for (VynMechObject* constraint : kinConstraints_) constraint->UpdateVel();
}

void MechTestStudy::UpdateAccelerations() {
  ++VynMechObject::EvaluationCounter;
  for (VynMechObject* segment : segments_) segment->UpdateAcc();
  for (VynMechObject* constraint : kinConstraints_) constraint->UpdateAcc();
}

void MechTestStudy::UpdateForces() {
  ++VynMechObject::EvaluationCounter;
  for (VynMechObject* segment : segments_) segment->UpdateForce();
  for (VynMechObject* constraint : kinConstraints_) constraint->UpdateForce();
  for (const auto* list : {&appliedForces_, &reactionForces_}) {
    for (VynMechObject* force : *list) {
      force->UpdatePos();
      force->UpdateVel();
      force->UpdateForce();
    }
  }
}

void MechTestStudy::SetAllPosCoords(const double* q) {
  for (size_t k = 0; k < segs_.size(); ++k) segs_[k]->SetPosCoords(q + 7 * k);
  UpdatePositions();
}

void MechTestStudy::SetAllVelCoords(const double* qd) {
  for (size_t k = 0; k < segs_.size(); ++k) segs_[k]->SetVelCoords(qd + 6 * k);
  UpdateVelocities();
}

void MechTestStudy::SetAllAccCoords(const double* qdd) {
  for (size_t k = 0; k < segs_.size(); ++k) segs_[k]->SetAccCoords(qdd + 6 * k);
  UpdateAccelerations();
}

void MechTestStudy::GetGravityAndInertiaForces(double* rhs) const {
  std::fill(rhs, rhs + 6 * segs_.size(), 0.0);
  for (size_t k = 0; k < segs_.size(); ++k) {
    segs_[k]->AddInertiaWrenchRelative(rhs + 6 * k, referenceFrame_);
    segs_[k]->AddGravityWrench(rhs + 6 * k, this);
  }
}

void MechTestStudy::GetMassMatrixBlocks(double* M, int n) const {
  for (size_t k = 0; k < segs_.size(); ++k) segs_[k]->GetMassMatrix(M + 6 * k * (n + 1), n);
}

void MechTestStudy::GetSegmentConstraintRows(double* values, double* jacobian, int columns) const {
  for (size_t k = 0; k < segs_.size(); ++k) {
    segs_[k]->GetConstraintValues(values + k);
    segs_[k]->GetConstraintJacobian(jacobian + k * columns + 7 * k);
  }
}

MechTestStudy::AConstraintRead MechTestStudy::ReadConstraint(const VynKinEq& constraint) {
  AConstraintRead read;
  read.organised = constraint.GetOrganisedCount();
  const double* weights = constraint.GetWeightPos();
  for (int32_t i = 0; i < read.organised; ++i) {
    read.types.push_back(constraint.GetCTypeValue(i));
    read.weights.push_back(read.types.back() == VynKinEq::SoftValue ? weights[i] : 0.0);
  }
  return read;
}

std::vector<std::pair<VynKinEq*, int32_t>> MechTestStudy::GetForceDepComponents() const {
  std::vector<std::pair<VynKinEq*, int32_t>> held;
  for (VynKinEq* constraint : kinEqs_)
    for (int32_t i = 0; i < constraint->GetDim(); ++i)
      if (constraint->IsForceDependent(i)) held.emplace_back(constraint, i);
  return held;
}

}  // namespace mechtest
