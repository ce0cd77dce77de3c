/*
 * Turns a standard joint and its two frames into the data a drawing needs. PlanJointDrawing picks
 * the illustrations and which frame plays which part; HandedSizes and then DrawnSizes give the
 * sizes; the layout functions join plan, sizes and poses. A plan holds frame pointers and no
 * poses, so the same plan can be laid out again after the frames move, but only while those frames
 * live.
 */
#include "VynModelLib/Draw/JointDrawing.h"

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawStdJoint.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

namespace drawlayout {

namespace {

AJointKind KindOf(const VynStdJoint& joint) {
  // Class tests in this order: the first match decides, derived classes
  // included (a revolute joint is also a cylindrical one).
  if (joint.IsKindOf(VynUniversalJoint::RuntimeClass())) return AJointKind::Universal;
  if (joint.IsKindOf(VynPrismaticJoint::RuntimeClass())) return AJointKind::Prismatic;
  if (joint.IsKindOf(VynRevoluteJoint::RuntimeClass())) return AJointKind::Revolute;
  if (joint.IsKindOf(VynTransSphericalJoint::RuntimeClass())) return AJointKind::TransSpherical;
  if (joint.IsKindOf(VynCylindricalJoint::RuntimeClass())) return AJointKind::Cylindrical;
  if (joint.IsKindOf(VynSphericalJoint::RuntimeClass())) return AJointKind::Spherical;
  return AJointKind::Other;
}

// A missing member and a folder of that name both read as 0, so a caller cannot tell them from an
// enum value of 0. The folder test has to precede the static_cast, which checks nothing itself.
int32_t EnumMember(const VynStdJoint& joint, const char* name) {
  const VynObject* member = joint.FindObject(name);
  const auto* value = member && !member->IsFolder() ? static_cast<const VynValue*>(member) : nullptr;
  return value ? fnparam::EnumValueOf(value) : 0;
}

bool RefSet(const VynStdJoint& joint) {
  const VynObject* member = joint.FindObject("Ref");
  const auto* value = member && !member->IsFolder() ? static_cast<const VynValue*>(member) : nullptr;
  if (!value) return false;
  // The joints declare Ref as an integer.
  if (value->IsKindOf(VynIntVar::RuntimeClass())) return static_cast<const VynIntVar*>(value)->GetData()->At(0) != 0;
  // Read as a floating value, so 0.5 counts as set too.
  return fnparam::FloatOf(value, 0.0) != 0.0;
}

}  // namespace

Vec3 PositionOf(const VynRefFrame* frame) {
  const double* p = frame ? frame->GetPosition() : nullptr;
  if (!p) return {0.0, 0.0, 0.0};
  return {p[0], p[1], p[2]};
}

// The scalar part comes first, so {1, 0, 0, 0} is the identity turn; a null frame gets it as well.
Quat EulerOf(const VynRefFrame* frame) {
  const double* e = frame ? frame->GetEulerParameters() : nullptr;
  if (!e) return {1.0, 0.0, 0.0, 0.0};
  return {e[0], e[1], e[2], e[3]};
}

AJointDrawingPlan PlanJointDrawing(const VynDrawStdJoint& drawing) {
  AJointDrawingPlan plan;
  const VynStdJoint* joint = drawing.GetJoint();
  if (!joint) return plan;
  const auto* frames = joint->GetRefFramesMember()->GetData();
  // Either early return leaves count at 0, so a loop over the illustrations does nothing. The test
  // also guards At(1) below.
  if (frames->GetNumberOfElements() < 2) return plan;
  // An entry that is no frame becomes null here and stays in the plan; PositionOf and EulerOf
  // accept that.
  const VynRefFrame* first = VynMechObject::AsRefFrameOrNull(frames->At(0).object);
  const VynRefFrame* second = VynMechObject::AsRefFrameOrNull(frames->At(1).object);
  plan.kind = KindOf(*joint);
  const bool universal = plan.kind == AJointKind::Universal;
  // A universal joint names its two axes Axis1 and Axis2; the other kinds have one Axis, and their
  // second axis is passed as 0.
  const int axis = EnumMember(*joint, universal ? "Axis1" : "Axis");
  const int axis2 = universal ? EnumMember(*joint, "Axis2") : 0;
  const AJointIllustrations kinds = IllustrationsOf(plan.kind, RefSet(*joint), axis, axis2);
  plan.count = kinds.count;
  for (int i = 0; i < kinds.count; ++i) {
    AJointIllustrationPlan& p = plan.illustrations[i];
    p.kinds = kinds.illustrations[i];
    p.frameA = p.kinds.aIsFirst ? first : second;
    p.frameB = p.kinds.aIsFirst ? second : first;
  }
  return plan;
}

AJointSizes HandedSizes(const AJointDrawingPlan& plan, const VynDrawStdJoint& drawing, double x) {
  AJointSizes s;
  s.D = drawing.GetModelSize(0);
  s.L = drawing.GetModelSize(1);
  s.L1 = drawing.GetModelSize(2);
  s.L2 = drawing.GetModelSize(3);
  s.G1 = drawing.GetModelSize(4);
  s.G2 = drawing.GetModelSize(5);
  // Only these kinds use x; for the others the gaps stay as the model gave them.
  const bool sliding = plan.kind == AJointKind::Prismatic || plan.kind == AJointKind::TransSpherical ||
                       plan.kind == AJointKind::Cylindrical;
  if (sliding) GapsFromOffset(x, s.G1, s.G2);
  return s;
}

AJointSizes DrawnSizes(const VynDrawStdJoint& drawing, const AJointSizes& handed) {
  const VynStdJoint* joint = drawing.GetJoint();
  return AutomaticSizes(handed, joint ? joint->GetDrawSize() : 0.0, joint != nullptr);
}

AIllustrationLayout LayOutJointIllustration(const AJointIllustrationPlan& plan, const AJointSizes& sizes) {
  return LayOutIllustration(plan.kinds, sizes, PositionOf(plan.frameA), EulerOf(plan.frameA), PositionOf(plan.frameB),
                            EulerOf(plan.frameB));
}

// Frame A adds only its position here; its turn matters to the centre solids, which
// LayOutJointCentre lays out from this same pose.
AIllustrationPose PoseOfJointIllustration(const AJointIllustrationPlan& plan) {
  return PoseOfIllustration(plan.kinds, PositionOf(plan.frameA), PositionOf(plan.frameB), EulerOf(plan.frameB));
}

AIllustrationPose LayOutJointCentre(const AJointIllustrationPlan& plan, const AJointSizes& sizes,
                                    std::array<AJointSolid, 5>& solids) {
  const AIllustrationPose pose = PoseOfJointIllustration(plan);
  LayOutCentreSolids(plan.kinds, sizes, pose, EulerOf(plan.frameA), solids);
  return pose;
}

}  // namespace drawlayout
