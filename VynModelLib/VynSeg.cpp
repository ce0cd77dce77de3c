// Segments: members, coordinates, inertia and energies.
#include "VynModelLib/VynSeg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSegKernels.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "math/MatrixFC.h"
#include "math/MatrixFR.h"
#include "math/Rotation3x3.h"

// Keeps the state, inertia and energies of a rigid body. UpdateDesign turns the model's members
// into an initial state and an inertia about both the origin and the centre of mass, and
// ResetUpdateStamps loads that initial state. The coordinate setters write straight into the
// frame's buffers; rotational rates come in the segment's own axes and are turned to global with
// rot_, so positions must be set before velocities and accelerations. UpdateOutput forms the
// energies from the resulting motion. Whoever changes the inertia or rebinds a buffer must call
// SegmentChanged, because packed copies exist elsewhere.
VYN_IMPLEMENT_CLASS(VynSeg)

namespace {

using M = AMemberAttributes;

double* Elements(VynFloat* value) { return value->GetData()->GetDoubleData(); }

AMemberDeclaration Declare(VynFolder* owner, const char* name, TInitialisation initialisation,
                           TEvaluationMoment moment) {
  return {owner, name, initialisation, moment, M::Normal};
}

// A vector given as (0, 0, 0) counts as not set; a NaN element as set.
const double* SetOrNone(VynVec3* member) {
  // Callers test the null answer to leave out whole terms, such as the products of inertia or the
  // offset of the centre of mass.
  const double* v = Elements(member);
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] == 0.0 ? nullptr : v;
}

constexpr std::array<double, 3> kSegmentColour = {0.751171875, 0.676953125, 0.325390625};

}  // namespace

VynSeg::VynSeg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMovingRefFrame(owner, name, std::move(attributes)),
      nodes_(new VynPick<VynRefNode, VynPick_PickPolicy<VynRefNode>>(this)) {
  r0_ = NewVec3Member(Declare(this, "r0", M::Optional, M::DesignVar));
  rDot0_ = NewVec3Member(Declare(this, "rDot0", M::Optional, M::DesignVar));
  axes0_ = NewMat33Member(Declare(this, "Axes0", M::Optional, M::DesignVar));
  omega0_ = NewVec3Member(Declare(this, "omega0", M::Optional, M::DesignVar));
  massMember_ = NewMember<VynVar>({this, "Mass", M::Obligatory, M::DesignVar});
  jiiMember_ = NewVec3Member(Declare(this, "Jii", M::Obligatory, M::DesignVar));
  jijMember_ = NewVec3Member(Declare(this, "Jij", M::Optional, M::DesignVar));
  sCoMMember_ = NewVec3Member(Declare(this, "sCoM", M::Optional, M::DesignVar));
  aboutCoM_ = NewMember<VynSwitchVar>({this, "JaboutCoMOnOff", M::Optional, M::Const});
  jmatrixMember_ = NewMat33Member(Declare(this, "Jmatrix", M::Denied, M::DesignVar));
  ekin_ = NewMember<VynVar>({this, "Ekin", M::Denied, M::OutputVar});
  epot_ = NewMember<VynVar>({this, "Epot", M::Denied, M::OutputVar});
  viewInertia_ = NewMember<VynDrawSegInertia>(Declare(this, "viewInertia", M::Optional, M::Const));
  for (VynVec3* v : {r0_, rDot0_, omega0_, jiiMember_, jijMember_, sCoMMember_}) v->SetAllElements(0.0);
  for (VynFloat* v : {static_cast<VynFloat*>(massMember_), static_cast<VynFloat*>(jmatrixMember_),
                      static_cast<VynFloat*>(ekin_), static_cast<VynFloat*>(epot_)})
    v->SetAllElements(0.0);
  SetIdentity(axes0_);
  // These are the members UpdateDesign reads. One that it reads but that is missing here would not
  // make the design update depend on it.
  for (VynValue* design : std::initializer_list<VynValue*>{r0_, rDot0_, axes0_, omega0_, massMember_, jiiMember_,
                                                           jijMember_, sCoMMember_, aboutCoM_})
    GetUpdDesign()->AddDependency(design);
  jmatrixMember_->AddDependencyAndUpdateSource(GetUpdDesign());
  ekin_->AddDependencyAndUpdateSource(GetUpdOutput());
  epot_->AddDependencyAndUpdateSource(GetUpdOutput());
  for (const VynRuntimeClass* drawing :
       {VynDrawSeg::RuntimeClass(), VynDrawSurf::RuntimeClass(), VynDrawNodes::RuntimeClass()})
    AddDependentClass(drawing);
  // Starts hidden; AfterLoad decides through ShowDefaultDrawing whether it appears.
  HideDrawing(viewInertia_);
  MarkDefaultDrawing(viewInertia_);
  SetDrawingColour(viewInertia_, kSegmentColour);
  SetDrawingColour(GetFrameDrawing(), kSegmentColour);
  // Gives the element pointers a valid target before the first UpdateDesign, which fetches the
  // first three again.
  mass_ = Elements(massMember_);
  jii_ = Elements(jiiMember_);
  jmatrix_ = Elements(jmatrixMember_);
  epotValue_ = Elements(epot_);
}

// A study's right-hand side keeps a copy of the inertia and the buffers'
// addresses of its segments: every change of them tells it so.
VynSeg::~VynSeg() { segkernel::ASegmentPack::SegmentChanged(); }

std::array<double, 3> VynSeg::GetDefaultPosition() const {
  const double* p = GetPosition();
  return {p[0], p[1], p[2]};
}

std::array<double, 4> VynSeg::GetDefaultOrientation() const {
  const double* e = GetEulerParameters();
  return {e[0], e[1], e[2], e[3]};
}

asg::ASGCompositeObject* VynSeg::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                 bool flag) {
  // The scale depends on mass and principal moments, so it is set just before the base class
  // builds the node.
  if (auto* drawing = dynamic_cast<VynDrawRefFrame*>(GetFrameDrawing())) drawing->SetScaleFactor(GetFrameDrawScale());
  return VynMovingRefFrame::CreateSceneNode(container, parent, flag);
}

void VynSeg::CollectDefaultDrawObjects(std::unordered_set<VynObject*>& drawings) const {
  VynMovingRefFrame::CollectDefaultDrawObjects(drawings);
  drawings.insert(viewInertia_);
}

void VynSeg::AfterLoad() {
  // Fetched again because the address taken in the constructor need not hold after the load. The
  // pack is told only after the base call, when the motion buffers have their final addresses.
  epotValue_ = Elements(epot_);
  VynMovingRefFrame::AfterLoad();
  segkernel::ASegmentPack::SegmentChanged();
  ShowDefaultDrawing(viewInertia_, "VynSegOnOff");
}

// ---- Coordinates ----

void VynSeg::SetPosCoords(const double q[7]) {
  // Plain loops: the copies are too short for a library call to pay.
  for (int i = 0; i < 7; ++i) storedPos_[i] = q[i];
  // storedPos_ keeps q exactly as given, so GetPosCoords returns it unscaled, while the frame
  // buffers get the normalised rotation.
  for (int i = 0; i < 3; ++i) pos_[i] = q[i];
  // Euler parameters (2, 0, 0, 0) have norm 2 and become (1, 0, 0, 0). The four must not all be
  // zero, since the division has no guard.
  const double norm = std::sqrt(q[3] * q[3] + q[4] * q[4] + q[5] * q[5] + q[6] * q[6]);
  double e[4];
  for (int i = 0; i < 4; ++i) e[i] = q[3 + i] / norm;
  for (int i = 0; i < 4; ++i) eulerBuffer_[i] = e[i];
  euler_ = eulerBuffer_;
  double R[9];
  vec3::RotationOfEuler(e, R);
  for (int i = 0; i < 9; ++i) rot_[i] = R[i];
  *epotValue_ = 0.0;
}

void VynSeg::GetPosCoords(double q[7]) const { std::copy(storedPos_.begin(), storedPos_.end(), q); }

// The first three are the global velocity of the origin, the last three the angular velocity in
// segment axes. The local values are kept for GetVelCoords and the kinetic energy.
void VynSeg::SetVelCoords(const double qd[6]) {
  double w[3];
  for (int i = 0; i < 3; ++i) {
    vel_[i] = qd[i];
    omegaLocal_[i] = qd[3 + i];
  }
  vec3::Mul(rot_, omegaLocal_.data(), w);
  for (int i = 0; i < 3; ++i) omega_[i] = w[i];
}

void VynSeg::GetVelCoords(double qd[6]) const {
  std::copy(vel_, vel_ + 3, qd);
  std::copy(omegaLocal_.begin(), omegaLocal_.end(), qd + 3);
}

// Same layout as the velocities: rot_ must already belong to the current position when the angular
// part is turned to global.
void VynSeg::SetAccCoords(const double qdd[6]) {
  double wd[3];
  for (int i = 0; i < 3; ++i) {
    acc_[i] = qdd[i];
    omegaDotLocal_[i] = qdd[3 + i];
  }
  vec3::Mul(rot_, omegaDotLocal_.data(), wd);
  for (int i = 0; i < 3; ++i) omegaDot_[i] = wd[i];
}

void VynSeg::GetAccCoords(double qdd[6]) const {
  std::copy(acc_, acc_ + 3, qdd);
  std::copy(omegaDotLocal_.begin(), omegaDotLocal_.end(), qdd + 3);
}

// Seven rates from six velocities: the Euler parameters follow half the product e (x) (0, w) with
// w in segment axes. For e = (1, 0, 0, 0) and w = (0, 0, 2) the rates are (0, 0, 0, 1). It reads
// the normalised buffer, not storedPos_.
void VynSeg::GetPosCoordDerivs(double qd[7]) const {
  std::copy(vel_, vel_ + 3, qd);
  const double* e = eulerBuffer_;
  const double* w = omegaLocal_.data();
  qd[3] = 0.5 * (-e[1] * w[0] - e[2] * w[1] - e[3] * w[2]);
  qd[4] = 0.5 * (e[0] * w[0] - e[3] * w[1] + e[2] * w[2]);
  qd[5] = 0.5 * (e[3] * w[0] + e[0] * w[1] - e[1] * w[2]);
  qd[6] = 0.5 * (-e[2] * w[0] + e[1] * w[1] + e[0] * w[2]);
}

void VynSeg::GetCoMPos(double out[3]) const {
  std::copy(pos_, pos_ + 3, out);
  // No offset means that the origin is the centre of mass, so the position is complete.
  if (!sCoM_) return;
  double s[3];
  vec3::Mul(rot_, sCoM_, s);
  for (int i = 0; i < 3; ++i) out[i] += s[i];
}

void VynSeg::GetCoMVel(double out[3]) const {
  std::copy(vel_, vel_ + 3, out);
  if (!sCoM_) return;
  double s[3], w[3];
  vec3::Mul(rot_, sCoM_, s);
  // The offset is turned to global first, because omega_ is global too.
  vec3::Cross(omega_, s, w);
  for (int i = 0; i < 3; ++i) out[i] += w[i];
}

void VynSeg::GetCoMAcc(double out[3]) const { PointAcceleration(out, sCoM_, acc_, rot_, omega_, omegaDot_); }

void VynSeg::PointAcceleration(double out[3], const double* s, const double b[3], const double A[9],
                               const double omega[3], const double omegaDot[3]) {
  // The sum is gathered in a local array and copied out last, so out may be the same array as b.
  // The point s is in segment axes, omega and omegaDot are global; a null s answers b.
  double base[3] = {b[0], b[1], b[2]};
  if (s) {
    double As[3], tangential[3], wAs[3], centripetal[3];
    vec3::Mul(A, s, As);
    vec3::Cross(omegaDot, As, tangential);
    vec3::Cross(omega, As, wAs);
    vec3::Cross(omega, wAs, centripetal);
    for (int i = 0; i < 3; ++i) base[i] += tangential[i] + centripetal[i];
  }
  std::copy(base, base + 3, out);
}

void VynSeg::ResetUpdateStamps() {
  // Comes first because it writes rot_, which turns the initial angular velocity to global below.
  // The base call is last, since it recomputes the levels from this state.
  SetPosCoords(initialPos_.data());
  std::copy(initialVel_.begin(), initialVel_.end(), vel_);
  omegaLocal_ = initialOmegaLocal_;
  vec3::Mul(rot_, omegaLocal_.data(), omega_);
  VynMovingRefFrame::ResetUpdateStamps();
}

// ---- Inertia ----

void VynSeg::UpdateDesign() {
  VynMovingRefFrame::UpdateDesign();
  // initialPos_ has the layout of SetPosCoords: position in elements 0 to 2, Euler parameters from
  // 3 on.
  std::copy(Elements(r0_), Elements(r0_) + 3, initialPos_.begin());
  double axes[9];
  const double* given = Elements(axes0_);
  std::copy(given, given + 9, axes);
  OrthonormalizeAxes(this, axes);
  AMath::Amatrix2eulerpar(axes, initialPos_.data() + 3);
  std::copy(Elements(rDot0_), Elements(rDot0_) + 3, initialVel_.begin());
  // From the model's own Axes0, not from the repaired copy.
  vec3::MulT(given, Elements(omega0_), initialOmegaLocal_.data());

  mass_ = Elements(massMember_);
  jii_ = Elements(jiiMember_);
  // Null when the model left it at zero; the branches below and the diagonal flag rely on that.
  jij_ = SetOrNone(jijMember_);
  sCoM_ = SetOrNone(sCoMMember_);
  jmatrix_ = Elements(jmatrixMember_);

  double* J = jmatrix_;
  // Cleared first, as the off-diagonal elements are written only when Jij is given.
  std::fill(J, J + 9, 0.0);
  J[0] = jii_[0];
  J[4] = jii_[1];
  J[8] = jii_[2];
  if (jij_) {
    // Jij is ordered xy, yz, xz and enters with its sign unchanged, as matrix elements.
    J[1] = J[3] = jij_[0];
    J[5] = J[7] = jij_[1];
    J[2] = J[6] = jij_[2];
  }
  // Both matrices start from the given values; the shift below then corrects just the one that
  // refers to the other point.
  std::copy(J, J + 9, inertiaCoM_.begin());
  if (sCoM_) {
    // The parallel-axis term m·(|s|²·I − s·sᵀ) between origin and centre of mass.
    const double m = *mass_, *s = sCoM_, ss = vec3::Dot(s, s);
    const bool aboutCoM = aboutCoM_->IsOn();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // With m = 2 and s = (0, 0, 3) the term is 18 for xx and yy and 0 for zz. Given Jii = (20,
        // 20, 1) about the origin, the inertia about the centre of mass becomes (2, 2, 1); given
        // about the centre of mass, J becomes (38, 38, 1).
        const double p = m * ((i == j ? ss : 0.0) - s[i] * s[j]);
        if (aboutCoM)
          J[3 * i + j] += p;
        else
          inertiaCoM_[3 * i + j] -= p;
      }
    }
  }
  inertia_.m = *mass_;
  std::copy(J, J + 9, inertia_.J);
  // Without an offset inertia_.s is not written, so a reader has to look at this flag first.
  inertia_.offset = sCoM_ != nullptr;
  if (sCoM_) std::copy(sCoM_, sCoM_ + 3, inertia_.s);
  // An offset also rules out the short form, as the parallel-axis term can fill off-diagonal
  // elements.
  inertia_.diagonal = !jij_ && !sCoM_;
  segkernel::ASegmentPack::SegmentChanged();
  // Must precede the warning, which judges the principal moments computed here.
  ComputePrincipalAxes();
  WarnOfImpossibleBody();
}

// No check refuses them, but a negative mass or an inertia with a negative
// principal moment is no body: a study would run on it without a word, or
// fail deep inside a solver.
void VynSeg::WarnOfImpossibleBody() const {
  const double m = *mass_;
  // Written as a negation so that NaN is reported as well; a mass of zero passes.
  if (!(m >= 0.0))
    VynErrorInObject_IncompleteCppCodedError(this, "The mass of the segment is negative or not a number.", 3).Report();
  double largest = 0.0, smallest = 0.0;
  bool finite = true;
  for (double lambda : principalMoments_) {
    // Tracked apart from the extremes, because std::max and std::min drop a NaN given as second
    // argument.
    finite = finite && std::isfinite(lambda);
    largest = std::max(largest, std::fabs(lambda));
    smallest = std::min(smallest, lambda);
  }
  // Rounding may push a zero moment slightly below zero, so the limit scales with the largest: at
  // 10, values down to -1e-11 pass.
  if (!finite || smallest < -1e-12 * std::max(largest, 1e-300))
    VynErrorInObject_IncompleteCppCodedError(
        this,
        "The inertia of the segment about its centre of mass is not positive semidefinite (a principal moment is "
        "negative): no body has it.",
        3)
        .Report();
}

void VynSeg::ComputePrincipalAxes() {
  AMath::LinAlg::MatrixFC<double> S(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) S(i, j) = inertiaCoM_[3 * i + j];
  AMath::LinAlg::Vector<double> w(3);
  const double m = *mass_;
  // On success S holds the eigenvectors in its columns and w the eigenvalues in ascending order.
  if (S.Syevd(w, 'V', 'L') != 0) {
    // The NaN moments make WarnOfImpossibleBody report the segment, and the NaN size sends
    // GetDrawSize to its fallback.
    principalMoments_.fill(std::numeric_limits<double>::quiet_NaN());
    principalAxes_ = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    drawSize_ = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  for (int k = 0; k < 3; ++k) principalMoments_[k] = w.GetData()[k];
  // Columns are the eigenvectors; the third is the cross product of the
  // first two, so the axes stay eigenvectors and form a right-handed frame.
  double c0[3] = {S(0, 0), S(1, 0), S(2, 0)}, c1[3] = {S(0, 1), S(1, 1), S(2, 1)}, c2[3];
  vec3::Cross(c0, c1, c2);
  for (int i = 0; i < 3; ++i) {
    principalAxes_[3 * i + 0] = c0[i];
    principalAxes_[3 * i + 1] = c1[i];
    principalAxes_[3 * i + 2] = c2[i];
  }
  double size = 0.0;
  // Largest radius of gyration: with m = 2 and a largest moment of 8 it is 2, which gives a draw
  // size of 4. A division by zero mass does no harm, as the result is then discarded.
  for (double lambda : principalMoments_) size = std::max(size, std::sqrt(std::fabs(lambda / m)));
  // Without a positive mass the size is not defined; GetDrawSize then falls
  // back to the model's.
  drawSize_ = m > 0.0 ? 2.0 * size : std::numeric_limits<double>::quiet_NaN();
}

double VynSeg::GetDrawSize() const {
  // The fallback is stored, so a finite one is asked for once and holds until the principal axes
  // are computed again.
  if (!std::isfinite(drawSize_)) drawSize_ = VynMovingRefFrame::GetDrawSize();
  return drawSize_;
}

double VynSeg::GetFrameDrawScale() const {
  const double m = *mass_;
  if (!(m > 0.0)) return 1.0;
  const double* l = principalMoments_.data();
  // Half-axis of the solid ellipsoid with this mass and these moments. For m = 5 and three moments
  // of 2 the radicand is 2 and the radius 1, so the scale is 1.25. A radicand that is negative or
  // NaN counts as 0.
  const auto radius = [m](double radicand) { return radicand > 0.0 ? std::sqrt(radicand * 2.5 / m) : 0.0; };
  const double d =
      1.25 * std::max({radius(l[1] + l[2] - l[0]), radius(l[0] + l[2] - l[1]), radius(l[0] + l[1] - l[2])});
  // All radii are zero for a point mass, for instance; a tenth of the general draw size keeps the
  // frame visible.
  return d == 0.0 ? 0.1 * Vyn3DObject::GetDrawSize() : d;
}

// ---- Energies ----

void VynSeg::UpdateOutput() {
  VynMovingRefFrame::UpdateOutput();
  const double m = *mass_;
  double c[3], g[3] = {0.0, 0.0, 0.0};
  GetCoMPos(c);
  // Without a study gravity stays zero, and so does the potential energy.
  if (const IMechStudy* study = GetOwningStudy()) study->GetGravity(g);
  // Zero level is the global origin: 3 kg at height 2 with g = (0, 0, -9.81) gives 58.86.
  Elements(epot_)[0] = -vec3::Dot(c, g) * m;
  // The velocity of the centre of mass with the inertia about it.
  double vc[3], Jw[3];
  GetCoMVel(vc);
  // Taken in segment axes, where the inertia is constant. Referring both parts to the centre of
  // mass leaves no coupling term between translation and rotation.
  vec3::Mul(inertiaCoM_.data(), omegaLocal_.data(), Jw);
  Elements(ekin_)[0] = 0.5 * (m * vec3::Dot(vc, vc) + vec3::Dot(omegaLocal_.data(), Jw));
}

double VynSeg::GetEkin() const { return Elements(ekin_)[0]; }

double VynSeg::GetEpot() const { return Elements(epot_)[0]; }
