// The fitted surfaces' members and their hand-over to the fits of
// VynSurfFitSolve.cpp. A fit that fails reports an error on the surface and
// writes none of its outputs.
#include "VynModelLib/VynSurfFit.h"

#include <algorithm>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynSurfFitSolve.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"

// Declares the members of three fitted surfaces and runs their fits when the design values are
// evaluated. Each constructor hangs CallUpdateFit on one member, Radius for the cylinder and the
// ellipsoid and sRel for the plane, and lets the remaining pose members follow it, so that one run
// fills them together. Fit then reads the n x 3 points, passes them to the solver in surffit and
// copies the results from a local struct into the members. A solver error goes through Failed
// before that copying starts.
VYN_IMPLEMENT_CLASS(VynSurfCylinderFit)
VYN_IMPLEMENT_CLASS(VynSurfEllipsoidFit)
VYN_IMPLEMENT_CLASS(VynSurfPlaneFit)

namespace {

using M = AMemberAttributes;

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr const char* kNotThreeColumns = "Points should be a matrix with three columns.";

// Hands out the value's own storage, which the fits read and write directly. Fetch the pointer
// after SetShape, not before, so that it matches the new shape.
double* Elements(VynValue* value) { return value->GetData()->GetDoubleData(); }

// The default state is Off, so a model that leaves the switch out gets the fit with the fewest
// constraints.
VynSwitchVar* NewSwitchOff(VynFolder* owner, const char* name) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::DesignVar});
  SetStateDefault(member, FindGlobalState("Off"));
  return member;
}

VynMatrix* NewMatrix(VynFolder* owner, const char* name, TInitialisation initialisation) {
  return NewMember<VynMatrix>({owner, name, initialisation, M::DesignVar});
}

void SetShape(VynValue* value, int32_t rows, int32_t columns) {
  const int32_t dims[] = {rows, columns, -2};
  value->GetData()->SetDimensions(dims);
}

// Output members of a fit: sRel (0, 0, 0) and ARel (identity).
void NewPoseMembers(VynFolder* owner, VynVec3*& sRel, VynMat33*& aRel) {
  sRel = NewVec3Member({owner, "sRel", M::Denied, M::DesignVar});
  sRel->SetAllElements(0.0);
  aRel = NewMat33Member({owner, "ARel", M::Denied, M::DesignVar});
  std::copy(kIdentity, kIdentity + 9, Elements(aRel));
}

bool IsOn(const VynSwitchVar* value) { return value->IsOn(); }

// The points of a matrix member, or the error that they are not n x 3.
const char* ReadPoints(VynMatrix* points, const double*& data, int64_t& n) {
  // A matrix that is not two-dimensional or has no elements gives n = 0 and no error here; the
  // fits then answer kNoPoints. A 5 x 2 matrix is refused here for its columns, an empty one later
  // for its count.
  const AData* d = points->GetData();
  n = d->GetNumberOfDimensions() == 2 ? d->GetDimension(0) : 0;
  data = d->GetNumberOfElements() > 0 ? points->GetData()->GetDoubleData() : nullptr;
  if (d->GetNumberOfElements() == 0) n = 0;
  // n > 0 implies two dimensions, so dimension 1 exists when it is read.
  if (n > 0 && d->GetDimension(1) != 3) return kNotThreeColumns;
  return nullptr;
}

// The error stops the fit: under the standard thresholds it is thrown.
bool Failed(const VynObject* surface, const char* error) {
  if (error == nullptr) return false;
  VynErrorInObject_IncompleteCppCodedError(surface, error, 5).Raise();
}

// States are compared by address with the first three table entries: a value holding Table()[1]
// gives 1, which makes y the symmetry axis. Any other state falls back to 2, the entry the
// ellipsoid's constructor sets as default.
int32_t AxisIndex(const VynRefFrameAxis* axis) {
  VynEnumState* const* states = VynRefFrameAxis::Table();
  const VynEnumState* state = axis->GetData()->At(0);
  for (int32_t i = 0; i < 3 && states[i] != nullptr; ++i)
    if (states[i] == state) return i;
  return 2;
}

}  // namespace

// ---- VynSurfCylinderFit ----

VynSurfCylinderFit::VynSurfCylinderFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSurfCylinder(owner, name, std::move(attributes)) {
  fixedDirection_ = NewSwitchOff(this, "FixedDirection");
  direction_ = NewVec3Member({this, "Direction", M::Optional, M::DesignVar});
  pointsProjection_ = NewMatrix(this, "PointsProjection", M::Denied);
  // Three columns from the start, with no rows until a fit sets their number.
  SetShape(pointsProjection_, 0, 3);
  points_ = NewMatrix(this, "Points", M::Obligatory);
  aEig_ = NewMat33Member({this, "AEig", M::Denied, M::DesignVar});
  sMean_ = NewVec3Member({this, "sMean", M::Denied, M::DesignVar});
  NewPoseMembers(this, sRel_, aRel_);
  VynVar* radius = GetRadiusMember();
  // The radius is a result of the fit here, so the model may not initialise it; 0.01 only stands
  // in until the first fit.
  radius->GetMemberAttributes().SetInitialisation(M::Denied);
  radius->SetAllElements(0.01);
  GetCapRatioMember()->SetAllElements(0.1);
  GetCapRatio2Member()->SetAllElements(0.1);
  pointsProjection_->AddDependency(points_);
  for (VynValue* input :
       std::initializer_list<VynValue*>{direction_, sMean_, aEig_, fixedDirection_, points_, pointsProjection_,
                                        GetCapRatioMember(), GetCapRatio2Member(), GetLengthMember()})
    radius->AddDependency(input);
  // CallUpdateFit is not virtual itself but calls the virtual UpdateFit, so an override in a
  // derived class still takes effect.
  radius->SetUpdateFunction(this, &VynSurfCylinderFit::CallUpdateFit);
  // The pose has no update function of its own: it takes radius as its source, because the same
  // Fit writes all three members.
  aRel_->AddDependencyAndUpdateSource(radius);
  sRel_->AddDependencyAndUpdateSource(radius);
}

// The member pointers are not deleted here; the members were created with this folder as their
// owner.
VynSurfCylinderFit::~VynSurfCylinderFit() = default;

// A failed fit shows by the error raised, not by the result, which is false on every path.
bool VynSurfCylinderFit::Fit() {
  const double* points = nullptr;
  int64_t n = 0;
  if (Failed(this, ReadPoints(points_, points, n))) return false;
  // The length is an input, not fitted. It places the lower end half a length below the mean along
  // the axis: with axis z, mean z = 5 and length 2, sRel gets z = 4.
  const double length = Elements(GetLengthMember())[0];
  // The projection takes the shape of the points at every fit, so that it
  // always holds a row for each of them.
  SetShape(pointsProjection_, static_cast<int32_t>(n), 3);
  surffit::ACylinderFit fit{};
  // The solver writes the projection rows straight into the member, while the other results pass
  // through fit and are copied only after success. With no points the pointer stays null, and
  // FitCylinder returns before using it.
  double* projection = n > 0 ? Elements(pointsProjection_) : nullptr;
  if (Failed(this,
             surffit::FitCylinder(points, n, IsOn(fixedDirection_), Elements(direction_), length, projection, fit)))
    return false;
  std::copy(fit.eigenvectors, fit.eigenvectors + 9, Elements(aEig_));
  std::copy(fit.axes, fit.axes + 9, Elements(aRel_));
  std::copy(fit.mean, fit.mean + 3, Elements(sMean_));
  std::copy(fit.lowerEnd, fit.lowerEnd + 3, Elements(sRel_));
  Elements(GetRadiusMember())[0] = fit.radius;
  fittedRadius_ = fit.radius;
  fittedLength_ = length;
  return false;
}

// ---- VynSurfEllipsoidFit ----

VynSurfEllipsoidFit::VynSurfEllipsoidFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSurfEllipsoid(owner, name, std::move(attributes)) {
  fixedAxes_ = NewSwitchOff(this, "FixedAxes");
  axisSymmetry_ = NewSwitchOff(this, "AxisSymmetry");
  spherical_ = NewSwitchOff(this, "Spherical");
  axis_ = NewMember<VynRefFrameAxis>({this, "Axis", M::Optional, M::DesignVar});
  // Entry 2 makes z the default symmetry axis, in step with the fallback of AxisIndex.
  axis_->GetData()->SetAt(VynRefFrameAxis::Table()[2], 0);
  points_ = NewMatrix(this, "Points", M::Obligatory);
  NewPoseMembers(this, sRel_, aRel_);
  VynVec3* radius = GetRadiusMember();
  radius->GetMemberAttributes().SetInitialisation(M::Denied);
  radius->SetAllElements(0.01);
  for (VynValue* input : std::initializer_list<VynValue*>{fixedAxes_, axisSymmetry_, spherical_, axis_, points_})
    radius->AddDependency(input);
  // The hook sits on radius, which depends on the switches, the axis and the points; the pose
  // follows below.
  radius->SetUpdateFunction(this, &VynSurfEllipsoidFit::CallUpdateFit);
  aRel_->AddDependencyAndUpdateSource(radius);
  sRel_->AddDependencyAndUpdateSource(radius);
}

VynSurfEllipsoidFit::~VynSurfEllipsoidFit() = default;

bool VynSurfEllipsoidFit::Fit() {
  const double* points = nullptr;
  int64_t n = 0;
  if (Failed(this, ReadPoints(points_, points, n))) return false;
  using E = surffit::EEllipsoidModel;
  // The first switch that is On in this order decides: Spherical overrides AxisSymmetry, which
  // overrides FixedAxes. With Spherical and FixedAxes both On the model is Sphere; with all three
  // Off it is General. The choice sets the number of unknowns the solver handles: 4, 5, 6 or 9.
  const E model = IsOn(spherical_)      ? E::Sphere
                  : IsOn(axisSymmetry_) ? E::AxisSymmetric
                  : !IsOn(fixedAxes_)   ? E::General
                                        : E::AxisAligned;
  surffit::AEllipsoidFit fit{};
  // The axis index is passed for every model, but only AxisSymmetric reads it.
  if (Failed(this, surffit::FitEllipsoid(points, n, model, AxisIndex(axis_), fit))) return false;
  std::copy(fit.centre, fit.centre + 3, Elements(sRel_));
  std::copy(fit.radii, fit.radii + 3, Elements(GetRadiusMember()));
  std::copy(fit.axes, fit.axes + 9, Elements(aRel_));
  return true;
}

// ---- VynSurfPlaneFit ----

VynSurfPlaneFit::VynSurfPlaneFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSurfEllipsoid(owner, name, std::move(attributes)) {
  fixedNormal_ = NewSwitchOff(this, "FixedNormal");
  fixedPoint_ = NewSwitchOff(this, "FixedPoint");
  point_ = NewVec3Member({this, "Point", M::Optional, M::DesignVar});
  normal_ = NewVec3Member({this, "Normal", M::Optional, M::DesignVar});
  points_ = NewMatrix(this, "Points", M::Obligatory);
  NewPoseMembers(this, sRel_, aRel_);
  VynVec3* radius = GetRadiusMember();
  // Unlike in the other two fits, the radii stay open to the model, since a plane has no size to
  // fit.
  radius->GetMemberAttributes().SetInitialisation(M::Optional);
  // The third radius is the thin one because FitPlane puts the normal direction into the third
  // column of the axes.
  const double disc[3] = {0.1, 0.1, 0.00001};
  std::copy(disc, disc + 3, Elements(radius));
  for (VynValue* input : std::initializer_list<VynValue*>{radius, points_, point_, normal_, fixedNormal_, fixedPoint_})
    sRel_->AddDependency(input);
  // Radius is an input here, so the update function sits on sRel and ARel follows it.
  sRel_->SetUpdateFunction(this, &VynSurfPlaneFit::CallUpdateFit);
  aRel_->AddDependencyAndUpdateSource(sRel_);
}

VynSurfPlaneFit::~VynSurfPlaneFit() = default;

bool VynSurfPlaneFit::Fit() {
  const double* points = nullptr;
  int64_t n = 0;
  if (Failed(this, ReadPoints(points_, points, n))) return false;
  surffit::APlaneFit fit{};
  // Normal and Point are always handed over, but the solver uses each one only when its switch is
  // On. Without FixedPoint, sRel becomes the mean of the points.
  if (Failed(this, surffit::FitPlane(points, n, IsOn(fixedNormal_), Elements(normal_), IsOn(fixedPoint_),
                                     Elements(point_), fit)))
    return false;
  std::copy(fit.axes, fit.axes + 9, Elements(aRel_));
  std::copy(fit.point, fit.point + 3, Elements(sRel_));
  return true;
}
