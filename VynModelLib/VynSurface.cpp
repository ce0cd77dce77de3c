// The surface interface and the parametric base: owner frame, pose binding,
// the queries forwarded to the geometry, the geometry version and the
// default drawing. The analytic shapes are in VynSurfShapes.cpp.
#include "VynModelLib/VynSurface.h"

#include <algorithm>
#include <string>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "base/LogSystem.h"
#include "mech/Surface.h"

// Connects a script surface to its owner frame and answers geometric queries by forwarding them to
// the geometry object that a derived class installs through SetGeometry. UpdateConfig checks the
// owner and AfterLoad binds the frame's pose; the queries themselves need only the geometry.
// Without one, the point, normal and derivative queries write zeros and log, while the
// closest-point queries return false. The parametric layer adds a version counter, a default
// drawing and the parameter bounds.
VYN_IMPLEMENT_CLASS(VynSurface)
VYN_IMPLEMENT_CLASS(VynParamSurf)
VYN_IMPLEMENT_CLASS(VynParamSurfAnalytical)

// ---- VynSurface ----

VynSurface::VynSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechObject(owner, name, std::move(attributes)) {
  GetAcceptedOwners().Add(VynRefFrame::RuntimeClass(), true);
  // Stays null when the owner is no reference frame. The constructor lets that pass; UpdateConfig
  // raises the error.
  ownerFrame_ = AsRefFrameOrNull(owner);
}

// Defined here because the unique_ptr needs the complete AMech::Surface to delete it, and the
// header only forward-declares that type.
VynSurface::~VynSurface() = default;

void VynSurface::UpdateConfig() {
  VynMechObject::UpdateConfig();
  if (ownerFrame_) {
    AddParent(ownerFrame_);
    return;
  }
  const AErrorInObject_OwnerNotAccepted error(this, VynRefFrame::RuntimeClass(), true);
  error.Raise();
}

void VynSurface::AfterLoad() {
  VynMechObject::AfterLoad();
  if (!ownerFrame_) return;
  // The frame is configured before its pose is fetched below. Pointers are stored, not numbers,
  // and they stay null until this point.
  Configure(ownerFrame_);
  AddConfigDependency(ownerFrame_);
  r_ = ownerFrame_->GetPosition();
  axes_ = ownerFrame_->GetAxes();
  rDot_ = ownerFrame_->GetVelocity();
  rDDot_ = ownerFrame_->GetAcceleration();
  omega_ = ownerFrame_->GetOmega();
  omegaDot_ = ownerFrame_->GetOmegaDot();
}

// Takes ownership. Pointers obtained earlier from GetGeometry dangle after this call, so callers
// must fetch the geometry again after each replacement.
void VynSurface::SetGeometry(std::unique_ptr<AMech::Surface> geometry) {
  geometry_.reset();
  geometry_ = std::move(geometry);
}

void VynSurface::ReportNotFullyEquipped(const char* word) const {
  const std::string name = ::GetCompleteName(this);
  // A surface without a runtime class is logged with an empty class name instead of dereferencing
  // null.
  const char* className = GetRuntimeClass() ? GetRuntimeClass()->ClassName.c_str() : "";
  Log(LogChan::VYNSCRIPT.Critical, "%s", "\nERROR  :   ");
  Log(LogChan::VYNSCRIPT.Critical, "Surface '%s' is not fully equipped: ", name.c_str());
  Log(LogChan::VYNSCRIPT.Critical, "The function for finding '%s' is not ready for this type (%s) of surface yet", word,
      className);
  Log(LogChan::VYNSCRIPT.Critical, "%s", "\n");
}

// Without geometry the queries write zeros, so that no caller goes on with
// numbers nobody set.
void VynSurface::GetPoint(double* point, const double* params) const {
  if (geometry_) return geometry_->GetPoint(point, params);
  std::fill(point, point + 3, 0.0);
  ReportNotFullyEquipped("points");
}

void VynSurface::GetNormal(double* normal, const double* params) const {
  if (geometry_) return geometry_->GetNormal(normal, params);
  std::fill(normal, normal + 3, 0.0);
  ReportNotFullyEquipped("normals");
}

// Without geometry this goes through the two virtual queries, so a derived class that overrides
// them still gets its own answers here. With the versions above, both outputs become zero and two
// reports are logged.
void VynSurface::GetPointAndNormal(double* point, double* normal, const double* params) const {
  if (geometry_) return geometry_->GetPointAndNormal(point, normal, params);
  GetPoint(point, params);
  GetNormal(normal, params);
}

void VynSurface::GetNormalDerivatives(double* derivative, const double* params, const double* point) const {
  if (geometry_) return geometry_->GetNormalDerivative(derivative, params, point);
  // Nine values, the full 3 x 3 matrix; the caller's buffer must have room for all of them.
  std::fill(derivative, derivative + 9, 0.0);
  ReportNotFullyEquipped("normal derivatives");
}

void VynSurface::GetNormalDerivativesAt(double* derivative, const double* params, const double* closest,
                                        const double* point) const {
  if (geometry_) return geometry_->GetNormalDerivativeAt(derivative, params, closest, point);
  // The fallback has no use for the closest point and drops it; the virtual query decides the
  // result.
  GetNormalDerivatives(derivative, params, point);
}

bool VynSurface::ClosestPoint(const double* point, double* params, const VynObject* reporter, bool restart) const {
  if (!geometry_) return false;
  const t_ErrVal status = geometry_->FindClosestPoint(point, params, restart);
  // A non-empty status is a warning, not a failure: the parameters found are kept and the caller
  // still gets true.
  if (!status.IsEmpty()) AWarningMechSystem_NonUniqueClosestPoint(reporter, this, status.what()).Report();
  return true;
}

// Not virtual, and it asks the geometry directly: a class that overrides ClosestPoint does not
// change what this query returns.
bool VynSurface::ClosestPointAndNormal(const double* point, double* params, const VynObject* reporter, bool restart,
                                       double* closest, double* normal, double* root) const {
  // Without geometry nothing is written, as ClosestPoint leaves the
  // parameters: the caller decides what a surface without one means.
  if (!geometry_) return false;
  const t_ErrVal status = geometry_->FindClosestPointAndNormal(point, params, restart, closest, normal, root);
  if (!status.IsEmpty()) AWarningMechSystem_NonUniqueClosestPoint(reporter, this, status.what()).Report();
  return true;
}

bool VynSurface::ClosestPointAndNormalDeferred(const double* point, double* params, const VynObject* reporter,
                                               bool restart, double* closest, double* normal, double* root,
                                               bool& located) const {
  // Set before the geometry test, so that a false return never leaves the flag asking for a later
  // CompleteParams. With geometry, the query may change it to false.
  located = true;
  if (!geometry_) return false;
  const t_ErrVal status =
      geometry_->FindClosestPointAndNormalDeferred(point, params, restart, closest, normal, root, located);
  if (!status.IsEmpty()) AWarningMechSystem_NonUniqueClosestPoint(reporter, this, status.what()).Report();
  return true;
}

void VynSurface::CompleteParams(double* params, const double* point, const double* closest) const {
  // Without geometry the parameters stay as they were, with no log line.
  if (geometry_) geometry_->CompleteLocation(params, point, closest);
}

// ---- VynParamSurf ----

VynParamSurf::VynParamSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynSurface(owner, name, std::move(attributes)) {
  viewSurface_ = NewMember<VynDrawParamSurf>(
      {this, "viewSurface", AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal});
  // Hidden from the start; AfterLoad settles the default visibility later through the
  // "VynParamSurfOnOff" name.
  VynRefFrame::HideDrawing(viewSurface_);
  MarkDefaultDrawing(viewSurface_);
}

VynParamSurf::~VynParamSurf() = default;

bool VynParamSurf::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynSurface::ValidateValuesOfMoment(moment);
  // Counts validations, not changed values: two passes over the same numbers take it from 0 to 2.
  // The analytic shapes call this before SetGeometry, so during their validation the new number
  // briefly stands beside the old geometry.
  if (moment == AMemberAttributes::DesignVar) ++geometryVersion_;
  return reacted;
}

void VynParamSurf::CollectDependencies(std::unordered_set<VynObject*>& objects) const {
  VynSurface::CollectDependencies(objects);
  // The drawing is added explicitly, on top of what the base collects.
  objects.insert(viewSurface_);
}

void VynParamSurf::AfterLoad() {
  VynSurface::AfterLoad();
  VynRefFrame::ShowDefaultDrawingOf(this, viewSurface_, "VynParamSurfOnOff");
}

// Writes two values, matching GetParamCount. Together with the upper bounds, both parameters run
// from -1 to 1.
void VynParamSurf::GetParamLowerBounds(double* bounds) const { bounds[0] = bounds[1] = -1.0; }

void VynParamSurf::GetParamUpperBounds(double* bounds) const { bounds[0] = bounds[1] = 1.0; }

VynParamSurfAnalytical::~VynParamSurfAnalytical() = default;
