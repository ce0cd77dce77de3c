// The point-on-surface measure: closest points in the surface frame's axes,
// signed distances and their exact rates, singly or as a smooth minimum.
#include "VynModelLib/VynKinPointSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"

// Takes each point into the axes of the surface's frame, finds its closest surface point and turns
// the offset along the normal into a distance with two derivatives, given out per point or merged
// into one exponential sum. Loading caches pointers to the frames' state and sizes the arrays that
// the updates share. The position update leaves relative vectors, normals, weights and their sum
// for the velocity update, which leaves point velocities and the sum's relative rate for the
// acceleration update. For one state they must therefore run in the order position, velocity,
// acceleration.
VYN_IMPLEMENT_CLASS(VynKinPointSurface)

namespace {

using M = AMemberAttributes;

constexpr const char* kBadExponent =
    "Exponent of the normed measure must be positive and different from 1: the measure is not finite otherwise.";

}  // namespace

VynKinPointSurface::VynKinPointSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureReal(owner, name, std::move(attributes)) {
  // In the normed sum of E^(−a·d_i), this member is the factor a and "Exponent" is E, the number
  // raised to the power.
  base_ = NewVarMember({this, "Base", M::Optional, M::DesignVar});
  base_->SetAllElements(1.0);
  exponent_ = NewVarMember({this, "Exponent", M::Optional, M::DesignVar});
  exponent_->SetAllElements(2.0);
  normed_ = NewSwitchVarMember({this, "NormedMeasureOnOff", M::Optional, M::Const});
  SetStateDefault(normed_, FindGlobalState("On"));
  GetDimMember()->AddDependency(normed_);
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 0, 0);
  GetExpectedMembers().Add(VynParamSurfAnalytical::RuntimeClass(), 1, 1, 0);
  surfacePick_ = new VynPick<VynParamSurfAnalytical, VynPick_PickPolicy<VynParamSurfAnalytical>>(this);
}

VynKinPointSurface::~VynKinPointSurface() = default;

bool VynKinPointSurface::IsNormed() const { return normed_->IsOn(); }

void VynKinPointSurface::ComputeDimension() {
  // ValidateValuesOfMoment and the updates branch on the same switch, so the normed case writes
  // entry 0 only and the other case one entry per frame.
  if (IsNormed()) return SetDim(1);
  std::vector<VynObject*> frames;
  GetExpectedMembers().Collect(VynRefFrame::RuntimeClass(), frames);
  SetDim(static_cast<int32_t>(frames.size()));
}

bool VynKinPointSurface::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynKinMeasureReal::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar || !IsNormed()) return reacted;
  const double e = exponent_->GetData()->GetDoubleData()[0];
  // The normed formula divides by c = ln E, which is 0 for E = 1 and not finite for E = 0. The
  // negated comparison also catches NaN. An E between 0 and 1 passes: c is then negative and, with
  // a positive a, the largest distance dominates instead of the smallest.
  if (!(e > 0.0) || e == 1.0 || !std::isfinite(e))
    VynErrorInObject_IncompleteCppCodedError(this, kBadExponent, 5).Raise();
  return reacted;
}

VynParamSurfAnalytical* VynKinPointSurface::CurrentSurface() {
  return surfacePick_->Size() > 0 ? surfacePick_->GetAt(0) : nullptr;
}

void VynKinPointSurface::AfterLoad() {
  frames_ = ReadRefFrames();
  n_ = frames_.size();
  SetUpBuffers();
  r_.assign(n_, nullptr), v_.assign(n_, nullptr), a_.assign(n_, nullptr);
  for (std::vector<double>* list : {&rel_, &q_, &p_, &nrm_, &relvel_, &w_, &lv_}) list->assign(3 * n_, 0.0);
  params_.assign(4 * n_, 0.0);
  // Zero marks a point whose closest point has not been searched since this load.
  queried_.assign(n_, 0);
  for (std::vector<double>* list : {&d_, &d1_, &d2_, &weight_}) list->assign(n_, 0.0);
  for (size_t i = 0; i < n_; ++i) {
    VynRefFrame* frame = frames_[i];
    if (frame == nullptr) continue;
    r_[i] = frame->GetPosition(), v_[i] = frame->GetVelocity(), a_[i] = frame->GetAcceleration();
    AddConfigDependency(frame);
    AddDependentFrame(frame);
  }
  surface_ = CurrentSurface();
  VynRefFrame* surfaceFrame = surface_ ? surface_->GetRefFrame() : nullptr;
  // A surface without a reference frame is treated as no surface, since all the work is done in
  // that frame's axes.
  if (surfaceFrame) {
    Configure(surface_);
    AddConfigDependency(surface_);
    AddDependentFrame(surfaceFrame);
    rs_ = surfaceFrame->GetPosition(), vs_ = surfaceFrame->GetVelocity(), as_ = surfaceFrame->GetAcceleration();
    A_ = surfaceFrame->GetAxes(), omega_ = surfaceFrame->GetOmega(), alpha_ = surfaceFrame->GetOmegaDot();
  } else {
    surface_ = nullptr;
  }
  // These are pointers, so each update reads the values of a and E that stand there at that time.
  aValue_ = base_->GetData()->GetDoubleData();
  eValue_ = exponent_->GetData()->GetDoubleData();
  SetUpJacobianLayout();
}

void VynKinPointSurface::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  surface_ = CurrentSurface();
  // The pick was just read again, which undoes the null that AfterLoad sets for a surface without
  // a frame. A_ is null until a surface with a frame has been loaded, so it is tested too.
  if (surface_ == nullptr || A_ == nullptr) return;
  for (size_t i = 0; i < n_; ++i) {
    double* rel = &rel_[3 * i];
    double* q = &q_[3 * i];
    double* params = &params_[4 * i];
    for (int k = 0; k < 3; ++k) rel[k] = r_[i][k] - rs_[k];
    vec3::MulT(A_, rel, q);
    // The last argument is true only for the point's first search since AfterLoad. The parameters
    // stay in params_ between updates, so a later search is handed those of the previous one.
    const bool found = surface_->ClosestPoint(q, params, this, queried_[i] == 0);
    queried_[i] = 1;
    if (!found) {
      const std::string text = "Closest point could not be found for point '" + ::GetCompleteName(frames_[i]) +
                               "' on '" + ::GetCompleteName(this) + "' for surface '" + ::GetCompleteName(surface_) +
                               ".";
      VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 5).Raise();
    }
    double* p = &p_[3 * i];
    double* nrm = &nrm_[3 * i];
    surface_->GetPoint(p, params);
    surface_->GetNormal(nrm, params);
    const double diff[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    // At the closest point of a smooth surface the offset is parallel to the normal, so the
    // product is the distance with a sign, positive on the side the normal points to. With p = (0,
    // 0, 1) and normal (0, 0, 1), q = (0, 0, 3) gives 2 and q = (0, 0, 0.5) gives −0.5.
    d_[i] = vec3::Dot(diff, nrm);
    if (!IsNormed()) pos_[i] = d_[i];
  }
  if (!IsNormed() || n_ == 0) return;
  // −log_E Σ E^(−a·d_i) with the largest term factored out of the sum.
  const double c = std::log(*eValue_), k = *aValue_ * c;
  // For a = 1, E = 2 and distances 1 and 2, the shift is −0.693, the weights are 1 and 0.5 and
  // sum_ is 1.5, so the result is 1 − log2(1.5) = 0.415, a little below the smaller distance. A
  // single point gives a·d.
  double shift = -k * d_[0];
  for (size_t i = 1; i < n_; ++i) shift = std::max(shift, -k * d_[i]);
  sum_ = 0.0;
  // The largest weight is exactly 1, so sum_ is at least 1 and the rates can divide by it. Both
  // carry the same scale, which cancels in those quotients.
  for (size_t i = 0; i < n_; ++i) sum_ += weight_[i] = std::exp(-k * d_[i] - shift);
  pos_[0] = -(shift + std::log(sum_)) / c;
}

void VynKinPointSurface::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  surface_ = CurrentSurface();
  if (surface_ == nullptr || A_ == nullptr) return;
  for (size_t i = 0; i < n_; ++i) {
    double* relvel = &relvel_[3 * i];
    double* w = &w_[3 * i];
    double* lv = &lv_[3 * i];
    for (int k = 0; k < 3; ++k) relvel[k] = v_[i][k] - vs_[k];
    vec3::Cross(omega_, &rel_[3 * i], w);
    // The point's velocity as seen from the turning surface frame, still in global components
    // until MulT takes it into the surface axes.
    const double moving[3] = {relvel[0] - w[0], relvel[1] - w[1], relvel[2] - w[2]};
    vec3::MulT(A_, moving, lv);
    // The motion of the closest point adds nothing: it slides within the tangent plane, and the
    // change of a unit normal is perpendicular to the offset.
    d1_[i] = vec3::Dot(&nrm_[3 * i], lv);
    if (!IsNormed()) vel_[i] = d1_[i];
  }
  if (!IsNormed() || n_ == 0) return;
  const double c = std::log(*eValue_), k = *aValue_ * c;
  double weighted = 0.0;
  for (size_t i = 0; i < n_; ++i) weighted += weight_[i] * d1_[i];
  rate_ = -k * weighted / sum_;
  // As k / c = a, this is a times the weighted mean of the point rates: weights 1 and 0.5 with
  // rates 3 and 0 give 2·a.
  vel_[0] = -rate_ / c;
}

void VynKinPointSurface::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  if (surface_ == nullptr || A_ == nullptr) return;
  for (size_t i = 0; i < n_; ++i) {
    const double* rel = &rel_[3 * i];
    const double* lv = &lv_[3 * i];
    double alphaRel[3], omegaRelvel[3], omegaW[3], B[3], qdd[3], H[9];
    vec3::Cross(alpha_, rel, alphaRel);
    vec3::Cross(omega_, &relvel_[3 * i], omegaRelvel);
    vec3::Cross(omega_, &w_[3 * i], omegaW);
    // The term ω × (ω × rel) enters with a plus because relvel is the plain difference of the
    // global velocities and still contains the turn ω × rel. Written with the velocity seen from
    // the surface frame it would be a minus.
    for (int k = 0; k < 3; ++k) B[k] = (a_[i][k] - as_[k]) - alphaRel[k] - 2.0 * omegaRelvel[k] + omegaW[k];
    vec3::MulT(A_, B, qdd);
    // H is the derivative of the normal with respect to the point, so H·lv is the normal's rate
    // and lv·H·lv its share in the second derivative. For a plane the normal is constant and the
    // share is zero.
    surface_->GetNormalDerivatives(H, &params_[4 * i], &q_[3 * i]);
    double curvature = 0.0;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) curvature += lv[r] * H[3 * r + k] * lv[k];
    d2_[i] = vec3::Dot(&nrm_[3 * i], qdd) + curvature;
    if (!IsNormed()) acc_[i] = d2_[i];
  }
  if (!IsNormed() || n_ == 0) return;
  const double c = std::log(*eValue_), k = *aValue_ * c;
  double weighted = 0.0;
  for (size_t i = 0; i < n_; ++i) weighted += weight_[i] * (d2_[i] - k * d1_[i] * d1_[i]);
  // The second derivative of −ln(S) / c, using S1/S from UpdateVel. For a single point the terms
  // in d1² cancel and a·d2 remains.
  acc_[0] = rate_ * rate_ / c + k * weighted / (c * sum_);
}
