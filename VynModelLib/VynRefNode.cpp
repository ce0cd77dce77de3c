// Nodes: frames rigidly attached to their owner frame.
#include <algorithm>
#include <array>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawObject.h"
#include "math/Rotation3x3.h"

// Derives the pose and motion of a frame that hangs rigidly on another from that frame's buffers.
// UpdateConfig resolves the owner, AfterLoad keeps the addresses of its buffers, and UpdateDesign
// prepares the relative rotation that the position level composes with. The three motion levels
// build on each other: UpdatePos leaves the rotated offset in s_, UpdateVel turns it into
// velTerm_, and UpdateAcc reads both. They must therefore run in that order, with the owner
// already updated at the same level.
VYN_IMPLEMENT_CLASS(VynRefNode)

namespace {

double* Elements(VynFloat* value) { return value->GetData()->GetDoubleData(); }

// Hamilton product p (x) q.
void QuaternionProduct(const double p[4], const double q[4], double out[4]) {
  // The scalar part comes first. The output must not overlap p or q, because out[0] is written
  // while p[0] and q[0] are still needed by the next three lines.
  out[0] = p[0] * q[0] - p[1] * q[1] - p[2] * q[2] - p[3] * q[3];
  out[1] = p[0] * q[1] + p[1] * q[0] + p[2] * q[3] - p[3] * q[2];
  out[2] = p[0] * q[2] + p[2] * q[0] + p[3] * q[1] - p[1] * q[3];
  out[3] = p[0] * q[3] + p[3] * q[0] + p[1] * q[2] - p[2] * q[1];
}

AMemberDeclaration Declare(VynFolder* owner, const char* name, TInitialisation initialisation,
                           TEvaluationMoment moment) {
  return {owner, name, initialisation, moment, AMemberAttributes::Normal};
}

}  // namespace

VynRefNode::VynRefNode(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynPositionedRefFrame(owner, name, std::move(attributes)) {
  // With a zero offset and an identity rotation, a node for which the model gives nothing
  // coincides with its owner.
  sRel_ = NewVec3Member(Declare(this, "sRel", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  sRel_->SetAllElements(0.0);
  aRel_ = NewMat33Member(Declare(this, "ARel", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  SetIdentity(aRel_);
  axes_ = NewMat33Member(Declare(this, "Axes", AMemberAttributes::Denied, AMemberAttributes::PosVar));
  SetIdentity(axes_);
  axes_->AddDependency(GetTimeVariable());
  GetUpdDesign()->AddDependency(aRel_);
  GetUpdDesign()->AddDependency(sRel_);
  GetAcceptedOwners().Add(VynRefFrame::RuntimeClass(), true);
  AddDependentClass(VynDrawNode::RuntimeClass());
  constexpr std::array<double, 3> kNodeColour = {0.4, 0.4, 0.95};
  SetDrawingColour(GetFrameDrawing(), kNodeColour);
  SetDrawingColour(GetNodesDrawing(), kNodeColour);
  // Node axes grow with the viewing distance (times 0.1), so they keep their
  // size on screen: a node's frame marks a place, it is not a body.
  if (auto* drawing = dynamic_cast<VynDrawObject*>(GetFrameDrawing())) {
    drawing->SetDisplayFlag(true);
    drawing->SetDisplayValue(0.1);
  }
}

VynRefNode::~VynRefNode() = default;

std::array<double, 3> VynRefNode::GetDefaultPosition() const {
  const double* p = GetPosition();
  return {p[0], p[1], p[2]};
}

std::array<double, 4> VynRefNode::GetDefaultOrientation() const {
  const double* e = GetEulerParameters();
  return {e[0], e[1], e[2], e[3]};
}

void VynRefNode::UpdateConfig() {
  VynMechObject::UpdateConfig();
  ownerFrame_ = AsRefFrameOrNull(GetOwner());
  if (ownerFrame_) {
    AddParent(ownerFrame_);
    return;
  }
  const AErrorInObject_OwnerNotAccepted error(this, VynRefFrame::RuntimeClass(), true);
  error.Raise();
}

void VynRefNode::UpdateDesign() {
  VynPositionedRefFrame::UpdateDesign();
  // The repair works on this copy, so ARel keeps what the model gave. The Euler parameters come
  // from the repaired matrix, which keeps both forms of the relative rotation in agreement.
  std::copy(Elements(aRel_), Elements(aRel_) + 9, relRot_.begin());
  OrthonormalizeAxes(this, relRot_.data());
  AMath::Amatrix2eulerpar(relRot_.data(), relEuler_.data());
}

void VynRefNode::AfterLoad() {
  if (!ownerFrame_) ownerFrame_ = AsRefFrameOrNull(GetOwner());
  if (ownerFrame_) {
    // The owner has to be configured before its getters are asked below: they hand out plain
    // pointers, and a frame's own AfterLoad may still bind its buffers to other storage.
    Configure(ownerFrame_);
    AddConfigDependency(ownerFrame_);
    // For a node on a node on a segment, the middle node already answers the segment here, so the
    // whole chain shares one base frame without a walk at run time.
    baseFrame_ = ownerFrame_->IsKindOf(VynRefNode::RuntimeClass()) ? ownerFrame_->GetBaseFrame() : ownerFrame_;
    ownerRot_ = ownerFrame_->GetAxes();
    // The buffer is taken instead of GetEulerParameters, since euler_ is a pointer that an update
    // may set anew.
    ownerEuler_ = ownerFrame_->GetEulerBuffer();
    // The owner's buffers stay where its own configuration bound them.
    ownerPos_ = ownerFrame_->GetPosition();
    ownerVel_ = ownerFrame_->GetVelocity();
    ownerAcc_ = ownerFrame_->GetAcceleration();
    ownerOmega_ = ownerFrame_->GetOmega();
    ownerOmegaDot_ = ownerFrame_->GetOmegaDot();
  }
  // The buffers are bound before the base call, which allocates those still unbound. It goes
  // straight to VynRefFrame::AfterLoad, as the binding of the position level is done here.
  rot_ = KeepElementsIn(axes_, UpdMotionState().rot, 9);
  relPos_ = KeepElementsIn(sRel_, relPosSlot_.data(), 3);
  BindPositionBuffers();
  VynRefFrame::AfterLoad();
}

double VynRefNode::GetDrawSize() const {
  return baseFrame_ ? baseFrame_->GetDrawSize() : VynPositionedRefFrame::GetDrawSize();
}

void VynRefNode::UpdatePos() {
  if (ownerPos_) {
    const double* R = ownerRot_;
    // Rotates sRel into global axes. With the owner turned 90 degrees about z, sRel = (1, 0, 0)
    // gives s_ = (0, 1, 0); an owner at (2, 0, 0) then puts the node at (2, 1, 0).
    for (int i = 0; i < 3; ++i) s_[i] = R[3 * i] * relPos_[0] + R[3 * i + 1] * relPos_[1] + R[3 * i + 2] * relPos_[2];
    for (int i = 0; i < 3; ++i) pos_[i] = ownerPos_[i] + s_[i];
    // A unit quaternion with scalar part 1 has no vector part, hence no relative rotation: the
    // owner's values are copied and the product and matrix are saved.
    if (relEuler_[0] == 1.0) {
      for (int i = 0; i < 4; ++i) eulerBuffer_[i] = ownerEuler_[i];
      for (int i = 0; i < 9; ++i) rot_[i] = ownerRot_[i];
    } else {
      QuaternionProduct(ownerEuler_, relEuler_.data(), eulerBuffer_);
      vec3::RotationOfEuler(eulerBuffer_, rot_);
    }
    euler_ = eulerBuffer_;
  }
  VynMechObject::UpdatePos();
}

void VynRefNode::UpdateVel() {
  if (ownerPos_) {
    for (int i = 0; i < 3; ++i) omega_[i] = ownerOmega_[i];
    // The node turns with its owner, so only the lever arm adds velocity. With omega = (0, 0, 2)
    // and s_ = (0, 1, 0) the term is (-2, 0, 0).
    vec3::Cross(omega_, s_.data(), velTerm_.data());
    for (int i = 0; i < 3; ++i) vel_[i] = ownerVel_[i] + velTerm_[i];
  }
  VynMechObject::UpdateVel();
}

void VynRefNode::UpdateAcc() {
  if (ownerPos_) {
    for (int i = 0; i < 3; ++i) omegaDot_[i] = ownerOmegaDot_[i];
    // Reuses omega x s from UpdateVel: (0, 0, 2) x (-2, 0, 0) = (0, -4, 0), which points from the
    // node back towards the owner's origin.
    vec3::Cross(omega_, velTerm_.data(), centripetal_.data());
    vec3::Cross(omegaDot_, s_.data(), tangential_.data());
    for (int i = 0; i < 3; ++i) acc_[i] = ownerAcc_[i] + tangential_[i] + centripetal_[i];
  }
  VynMechObject::UpdateAcc();
}
