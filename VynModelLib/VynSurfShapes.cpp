// The analytic surfaces: cylinder, ellipsoid, sphere and torus. Each builds
// a new geometry object at every validation of the design values.
#include <memory>

#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"
#include "mech/SurfaceTorus.h"

// Turns the design values of four script shapes into geometry objects. The constructors create the
// members, some with starting values. Each ValidateValuesOfMoment runs the base class first and
// then acts on DesignVar alone: it reads the members into the built fields, constructs the
// matching AMech shape and hands it to SetGeometry, where the queries of VynSurface find it. The
// base call also raises the geometry version, so leaving it out would change a shape without the
// version showing it.
VYN_IMPLEMENT_CLASS(VynSurfCylinder)
VYN_IMPLEMENT_CLASS(VynSurfEllipsoid)
VYN_IMPLEMENT_CLASS(VynSurfSphere)
VYN_IMPLEMENT_CLASS(VynSurfTorus)

namespace {

using M = AMemberAttributes;

constexpr const char* kCircularCapTooHigh =
    "Circular cap is set and CapRatio is higher than 1.0. Circular cap can't have a CapRatio above 1.0.";

// Presets every element, so the member holds a number before a model assigns one. Members made
// straight from NewVarMember get no preset in this code.
VynVar* NewVar(VynFolder* owner, const char* name, TInitialisation initialisation, double value) {
  VynVar* member = NewVarMember({owner, name, initialisation, M::DesignVar});
  member->SetAllElements(value);
  return member;
}

// Reads element 0 only, so it fits scalar members; the ellipsoid's radius vector is read through
// GetData instead.
double ValueOf(const VynValue* value) { return value->GetData()->GetDoubleData()[0]; }

}  // namespace

// ---- VynSurfCylinder ----

VynSurfCylinder::VynSurfCylinder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamSurfAnalytical(owner, name, std::move(attributes)) {
  radius_ = NewVarMember({this, "Radius", M::Obligatory, M::DesignVar});
  length_ = NewVarMember({this, "Length", M::Obligatory, M::DesignVar});
  capRatio_ = NewVar(this, "CapRatio", M::Optional, 0.1);
  // capRatio_ must already exist here, because its starting value is read back: both ends begin at
  // 0.1.
  capRatio2_ = NewVar(this, "CapRatio2", M::Optional, ValueOf(capRatio_));
  circularCap_ = NewSwitchVarMember({this, "CircularCap", M::Optional, M::DesignVar, M::Hidden});
  circularCap2_ = NewSwitchVarMember({this, "CircularCap2", M::Optional, M::DesignVar, M::Hidden});
  SetStateDefault(circularCap_, FindGlobalState("Off"));
  SetStateDefault(circularCap2_, FindGlobalState("Off"));
}

VynSurfCylinder::~VynSurfCylinder() = default;

bool VynSurfCylinder::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynParamSurfAnalytical::ValidateValuesOfMoment(moment);
  // For other moments the base's answer is passed on; DesignVar answers true whatever the base
  // said, because the geometry is replaced.
  if (moment != M::DesignVar) return reacted;
  builtRadius_ = ValueOf(radius_);
  builtLength_ = ValueOf(length_);
  builtCap1_ = ValueOf(capRatio_);
  // An unassigned lower end follows the upper one, in the member itself.
  if (!capRatio2_->IsDefinedInModel()) capRatio2_->SetAllElements(builtCap1_);
  // Read after the copy above, so the fallback is included: with CapRatio 0.4 and CapRatio2 unset,
  // the member is set to 0.4 and builtCap2_ becomes 0.4.
  builtCap2_ = ValueOf(capRatio2_);
  builtCircular1_ = circularCap_->IsOn();
  // Unlike the cap ratio, an inherited switch state lives only in builtCircular2_. CircularCap2
  // itself is not written, so the member alone doesn't tell how the second end is built.
  builtCircular2_ = circularCap2_->IsDefinedInModel() ? circularCap2_->IsOn() : builtCircular1_;
  if ((builtCap1_ >= 1.0 && builtCircular1_) || (builtCap2_ >= 1.0 && builtCircular2_)) {
    VynErrorInObject_IncompleteCppCodedError(this, kCircularCapTooHigh, 5).Raise();
    if (builtCap1_ > 1.0) builtCircular1_ = false;
    if (builtCap2_ > 1.0) builtCircular2_ = false;
  }
  SetGeometry(std::make_unique<AMech::Cylinder>(builtRadius_, builtLength_, builtCap1_, builtCap2_, builtCircular1_,
                                                builtCircular2_));
  return true;
}

// ---- VynSurfEllipsoid ----

VynSurfEllipsoid::VynSurfEllipsoid(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamSurfAnalytical(owner, name, std::move(attributes)) {
  radius_ = NewVec3Member({this, "Radius", M::Obligatory, M::DesignVar});
}

VynSurfEllipsoid::~VynSurfEllipsoid() = default;

bool VynSurfEllipsoid::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynParamSurfAnalytical::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  // Holds a pointer into the member's data, not a copy as the scalar shapes do, so it is fetched
  // again at each DesignVar validation.
  builtRadii_ = radius_->GetData()->GetDoubleData();
  SetGeometry(std::make_unique<AMech::Ellipsoid>(builtRadii_));
  return true;
}

// ---- VynSurfSphere ----

VynSurfSphere::VynSurfSphere(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamSurfAnalytical(owner, name, std::move(attributes)) {
  radius_ = NewVarMember({this, "Radius", M::Obligatory, M::DesignVar});
}

VynSurfSphere::~VynSurfSphere() = default;

bool VynSurfSphere::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynParamSurfAnalytical::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  builtRadius_ = ValueOf(radius_);
  // The new sphere is complete before SetGeometry drops the old one, so both exist for a moment.
  SetGeometry(std::make_unique<AMech::Sphere>(builtRadius_));
  return true;
}

// ---- VynSurfTorus ----

VynSurfTorus::VynSurfTorus(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamSurfAnalytical(owner, name, std::move(attributes)) {
  // Obligatory members with a preset all the same: 0.3 and 0.2 are what the members hold until
  // they are assigned.
  major_ = NewVar(this, "MajorRadius", M::Obligatory, 0.3);
  minor_ = NewVar(this, "MinorRadius", M::Obligatory, 0.2);
}

VynSurfTorus::~VynSurfTorus() = default;

bool VynSurfTorus::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynParamSurfAnalytical::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  builtMajor_ = ValueOf(major_);
  builtMinor_ = ValueOf(minor_);
  SetGeometry(std::make_unique<AMech::Torus>(builtMajor_, builtMinor_));
  return true;
}
