// The spherical, trans-spherical, cylindrical, revolute, prismatic and
// universal joints: the orientation measure each uses and how the six
// components split between coordinates and constraints.
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynJoint.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

// Splits the six components for each joint type, with every component in exactly one of the two
// lists. The constructors create the axis members and register dependencies, so that a change of
// axis leads to a new collection of the entries. CollectKinMeasures then reads the current axes
// and writes the measures' settings and both lists. AfterLoad writes the settings once beforehand,
// because the constructors ran before the model's values were there. The spherical joint needs no
// collection, since its split does not depend on a member.
VYN_IMPLEMENT_CLASS(VynSphericalJoint)
VYN_IMPLEMENT_CLASS(VynTransSphericalJoint)
VYN_IMPLEMENT_CLASS(VynCylindricalJoint)
VYN_IMPLEMENT_CLASS(VynRevoluteJoint)
VYN_IMPLEMENT_CLASS(VynPrismaticJoint)
VYN_IMPLEMENT_CLASS(VynUniversalJoint)

namespace {

using M = AMemberAttributes;

// These two numbers index the measure array in VynStdJoint::SetEntries and must keep its order.
constexpr int32_t kLinear = 0;
constexpr int32_t kOrientation = 1;
constexpr int32_t kAxisZ = 2;

// The two axes other than a, in increasing order.
void OtherAxes(int32_t a, int32_t& c1, int32_t& c2) {
  // For a = 0 this gives 1 and 2, for a = 2 it gives 0 and 1. Only a = 1 needs the last step,
  // which moves c2 from 1 to 2.
  c1 = a == 0 ? 1 : 0;
  c2 = c1 + 1;
  if (c2 == a) ++c2;
}

// Only an optional axis gets a default, Z. An obligatory one has to come from the model.
VynRefFrameAxis* NewAxis(VynFolder* owner, const char* name, TInitialisation initialisation) {
  auto* axis = NewMember<VynRefFrameAxis>({owner, name, initialisation, M::Const, M::Normal});
  if (initialisation == M::Optional) fnparam::SetEnumValue(axis, kAxisZ);
  return axis;
}

// Any Ref other than 0 selects the second frame.
double LinearRefOf(const VynIntVar* ref) { return ref->GetData()->At(0) != 0 ? 1.0 : 0.0; }

int32_t AxisOf(const VynRefFrameAxis* axis) { return fnparam::EnumValueOf(axis); }

}  // namespace

// ---- VynSphericalJoint ----

VynSphericalJoint::VynSphericalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStdJoint(owner, name, std::move(attributes)) {
  LinearRef()->GetMemberAttributes().SetInitialisation(M::Optional);
  SetLinearRef(0.0);
  // A model may choose the orientation measure of a spherical joint.
  for (const char* member : {"Type", "Axis1", "Axis2", "Axis3", "AngVelOnOff", "AngVelGlobal"})
    OrientationMember(member)->GetMemberAttributes().SetInitialisation(M::Optional);
  SetOrientationType(VynKinRotational::RotVector);
  fnparam::SetEnumValue(OrientationMember("AngVelOnOff"), 0);
  // Replaces the weld's split written by the base constructor. It stays in force because this
  // class inherits the empty CollectKinMeasures.
  SetEntries({{kOrientation, 0}, {kOrientation, 1}, {kOrientation, 2}}, {{kLinear, 0}, {kLinear, 1}, {kLinear, 2}});
}

VynSphericalJoint::~VynSphericalJoint() = default;

// ---- VynTransSphericalJoint ----

VynTransSphericalJoint::VynTransSphericalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSphericalJoint(owner, name, std::move(attributes)) {
  axis_ = NewAxis(this, "Axis", M::Optional);
  ref_ = NewMember<VynIntVar>({this, "Ref", M::Optional, M::Const, M::Normal});
  GetKinMeasureArr()->AddDependency(axis_);
  GetKinMeasureArr()->AddDependency(ref_);
  FollowJointRef(ref_);
}

VynTransSphericalJoint::~VynTransSphericalJoint() = default;

// With Axis = 1 the joint's entries are Linear 1 and the three orientation components, and
// Constraints holds Linear 0 and 2.
void VynTransSphericalJoint::CollectKinMeasures() {
  SetLinearRef(LinearRefOf(ref_));
  const int32_t a = AxisOf(axis_);
  int32_t c1 = 0, c2 = 0;
  OtherAxes(a, c1, c2);
  SetEntries({{kLinear, a}, {kOrientation, 0}, {kOrientation, 1}, {kOrientation, 2}}, {{kLinear, c1}, {kLinear, c2}});
}

// The constructor copied Ref before a model could set it, so the loaded value is written here,
// ahead of the base set-up.
void VynTransSphericalJoint::AfterLoad() {
  SetLinearRef(LinearRefOf(ref_));
  VynSphericalJoint::AfterLoad();
}

// ---- VynCylindricalJoint ----

VynCylindricalJoint::VynCylindricalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStdJoint(owner, name, std::move(attributes)) {
  axis_ = NewAxis(this, "Axis", M::Optional);
  ref_ = NewMember<VynIntVar>({this, "Ref", M::Optional, M::Const, M::Normal});
  GetKinMeasureArr()->AddDependency(axis_);
  GetKinMeasureArr()->AddDependency(ref_);
  FollowJointRef(ref_);
  // The collection writes Axis1 from Axis, so a reader of the orientation axes must trigger it
  // first.
  for (const char* member : {"Axis1", "Axis2", "Axis3"}) {
    OrientationMember(member)->AddDependency(axis_);
    DependOnEntries(OrientationMember(member));
  }
  SetOrientationType(VynKinRotational::PlanarAngles);
  fnparam::SetEnumValue(OrientationMember("AngVelOnOff"), 0);
}

VynCylindricalJoint::~VynCylindricalJoint() = default;

// Orientation component 0 is the angle about Axis; components 1 and 2 are always held. With Axis =
// 2 the cylindrical joint has the coordinates Linear 2 and Orientation 0, and four constraints.
// The revolute joint keeps only Orientation 0 and the prismatic joint only Linear 2, each with
// five constraints.
void VynCylindricalJoint::CollectKinMeasures() {
  SetLinearRef(LinearRefOf(ref_));
  const int32_t a = AxisOf(axis_);
  fnparam::SetEnumValue(OrientationMember("Axis1"), a);
  int32_t c1 = 0, c2 = 0;
  OtherAxes(a, c1, c2);
  std::vector<AEntry> coordinates, constraints;
  if (translationFree_) coordinates.push_back({kLinear, a});
  if (rotationFree_) coordinates.push_back({kOrientation, 0});
  if (translationFree_)
    constraints.insert(constraints.end(), {{kLinear, c1}, {kLinear, c2}});
  else
    constraints.insert(constraints.end(), {{kLinear, 0}, {kLinear, 1}, {kLinear, 2}});
  // Added before components 1 and 2, so the held orientation components stay in increasing order.
  if (!rotationFree_) constraints.push_back({kOrientation, 0});
  constraints.insert(constraints.end(), {{kOrientation, 1}, {kOrientation, 2}});
  SetEntries(coordinates, constraints);
}

// Until this point Axis1 holds the 2 written by the weld's constructor, whatever Axis the model
// chose.
void VynCylindricalJoint::AfterLoad() {
  SetLinearRef(LinearRefOf(ref_));
  fnparam::SetEnumValue(OrientationMember("Axis1"), AxisOf(axis_));
  VynStdJoint::AfterLoad();
}

VynRevoluteJoint::VynRevoluteJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynCylindricalJoint(owner, name, std::move(attributes)) {
  // Setting the flags after the base constructor is early enough, as they are first read when the
  // entries are collected.
  SetFreedoms(false, true);
}

VynRevoluteJoint::~VynRevoluteJoint() = default;

VynPrismaticJoint::VynPrismaticJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynCylindricalJoint(owner, name, std::move(attributes)) {
  SetFreedoms(true, false);
}

VynPrismaticJoint::~VynPrismaticJoint() = default;

// ---- VynUniversalJoint ----

VynUniversalJoint::VynUniversalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStdJoint(owner, name, std::move(attributes)) {
  axis1_ = NewAxis(this, "Axis1", M::Obligatory);
  axis2_ = NewAxis(this, "Axis2", M::Obligatory);
  GetKinMeasureArr()->AddDependency(axis1_);
  GetKinMeasureArr()->AddDependency(axis2_);
  // The middle axis is derived from both members and therefore depends on both, while the outer
  // two follow one each.
  OrientationMember("Axis1")->AddDependency(axis1_);
  OrientationMember("Axis2")->AddDependency(axis1_);
  OrientationMember("Axis2")->AddDependency(axis2_);
  OrientationMember("Axis3")->AddDependency(axis2_);
  // The axes are written when the entries are collected: they become valid
  // after the constants, as the entries they follow.
  for (const char* member : {"Axis1", "Axis2", "Axis3"}) {
    DependOnEntries(OrientationMember(member));
    OrientationMember(member)->GetMemberAttributes().SetEvalMoment(M::ConfigVar);
  }
  SetLinearRef(0.0);
  SetOrientationType(VynKinRotational::RotAxesAngles);
  fnparam::SetEnumValue(OrientationMember("AngVelOnOff"), 0);
}

VynUniversalJoint::~VynUniversalJoint() = default;

// The test against axis2 must come first. For axis1 = 1 and axis2 = 0 the candidate goes from 0 to
// 1 and then to 2; with the tests swapped it would stop at 1, which is axis1. Equal axes also give
// a valid result: 0 and 0 give 1.
int32_t VynUniversalJoint::ThirdAxis(int32_t axis1, int32_t axis2) {
  int32_t third = axis1 == 0 ? 1 : 0;
  if (third == axis2) ++third;
  if (third == axis1) ++third;
  return third;
}

void VynUniversalJoint::ApplyAxes() {
  const int32_t a1 = AxisOf(axis1_);
  const int32_t a2 = AxisOf(axis2_);
  SetOrientationAxes(a1, ThirdAxis(a1, a2), a2);
}

// Orientation components 0 and 2 turn about Axis1 and Axis2. Component 1, about the axis from
// ThirdAxis, is held, so the joint's second coordinate is orientation component 2.
void VynUniversalJoint::CollectKinMeasures() {
  ApplyAxes();
  SetEntries({{kOrientation, 0}, {kOrientation, 2}}, {{kLinear, 0}, {kLinear, 1}, {kLinear, 2}, {kOrientation, 1}});
}

// Replaces the axes 2, 1, 0 left by the weld's constructor before the base sets up the measures.
void VynUniversalJoint::AfterLoad() {
  ApplyAxes();
  VynStdJoint::AfterLoad();
}
