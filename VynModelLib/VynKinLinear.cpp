// Linear measures: members, set-up, Cartesian, spherical and cylindrical
// coordinates. The line-to-line distances are in VynKinLinearLines.cpp.
#include "VynModelLib/VynKinLinear.h"

#include <cmath>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"

// Measures the vector d between two frame origins, with its first and second time derivatives, as
// Cartesian, spherical, cylindrical or line-to-line values. Loading resolves the type, the axes
// and the frames into bindings, which hold pointers to the frames' state, and the updates read
// through them. For one state the order must be UpdatePos, UpdateVel, UpdateAcc: each step reuses
// work values of the one before, such as d_, wd_, rho_ and den_. A Ref frame affects the Cartesian
// form here, while the polar forms take d in global components.
VYN_IMPLEMENT_CLASS(VynKinLinear)

namespace {

using M = AMemberAttributes;

constexpr double kZero[3] = {0.0, 0.0, 0.0};
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = kTwoPi / 2.0;

}  // namespace

double UnwrapAngle(double a, double b) {
  // The whole number of turns in one step, coming from the side a starts
  // on, so that a tie stops where the one-turn steps would stop; the steps
  // then settle what rounding left over.
  const double gap = a - b;
  // Within half a turn no step brings a nearer (a tie stays put).
  if (std::fabs(gap) <= kPi) return a;
  // The ceiling counts the turns beyond the half turn allowed. With a = -3.0 and b = 3.2 the gap
  // is -6.2, (6.2 - 3.14) / 6.28 rounds up to 1, and a becomes 3.283.
  if (gap > kPi)
    a -= kTwoPi * std::ceil((gap - kPi) / kTwoPi);
  else if (gap < -kPi)
    a += kTwoPi * std::ceil((-gap - kPi) / kTwoPi);
  while (std::fabs(a - b) > std::fabs(a - b + kTwoPi)) a += kTwoPi;
  while (std::fabs(a - b) > std::fabs(a - b - kTwoPi)) a -= kTwoPi;
  return a;
}

// Stands in for a missing frame, so the updates can subtract f0_ without asking whether it exists.
// The arrays have static storage, so these pointers never dangle.
AFrameBinding AFrameBinding::Global() { return {kZero, kZero, kZero, kIdentity, kZero, kZero}; }

// Keeps the addresses the frame hands out, not the numbers behind them, so the frame must outlive
// the binding.
AFrameBinding AFrameBinding::Of(const VynRefFrame* frame) {
  return {frame->GetPosition(), frame->GetVelocity(), frame->GetAcceleration(),
          frame->GetAxes(),     frame->GetOmega(),    frame->GetOmegaDot()};
}

VynKinLinear::VynKinLinear(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureReal(owner, name, std::move(attributes)) {
  type_ = NewMember<VynKinLinearType>({this, "Type", M::Optional, M::Const});
  ref_ = NewMember<VynVar>({this, "Ref", M::Optional, M::Const});
  lineAxes_ = NewMember<VynRefFrameAxis>({this, "LineLineDistanceAxes", M::Optional, M::Const});
  axisLength_ = NewMember<VynVar>({this, "LineLineDistanceAxisLength", M::Optional, M::DesignVar});
  angularAxis_ = NewMember<VynRefFrameAxis>({this, "AngularAxis", M::Optional, M::Const});
  // A negative Ref selects no frame, which leaves the components in global axes.
  ref_->SetAllElements(-1.0);
  axisLength_->SetAllElements(10.0);
  const int32_t rowsOfTwo[] = {-1, 2, -2};
  lineAxes_->GetData()->SetDimensions(rowsOfTwo);
  // The third axis state gives perm_ = {0, 1, 2} in AfterLoad, so by default the angle turns about
  // the global z axis.
  angularAxis_->GetData()->SetAt(VynRefFrameAxis::Table()[2], 0);
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 2, 0);
  // ComputeDimension reads both: Type chooses the rule, and the rows of LineLineDistanceAxes give
  // the count for line-to-line distances.
  for (VynValue* input : std::initializer_list<VynValue*>{type_, lineAxes_}) GetDimMember()->AddDependency(input);
}

VynKinLinear::~VynKinLinear() = default;

asg::ASGCompositeObject* VynKinLinear::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                       bool flag) {
  return CreateDrawnSceneNode(GetDrawNodeMakers().kinLinear, container, parent, flag);
}

bool VynKinLinear::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureReal::OnEvaluationMomentStart(moment);
  if (moment != M::Const) return inherited;
  // Pairs given by the model must survive. Otherwise one row is filled in with the first axis of
  // both frames, so a line-to-line measure has one component.
  if (!lineAxes_->IsDefinedInModel()) {
    const int32_t onePair[] = {1, 2, -2};
    lineAxes_->GetData()->SetDimensions(onePair);
    for (int32_t i = 0; i < 2; ++i) lineAxes_->GetData()->SetAt(VynRefFrameAxis::Table()[0], i);
  }
  return true;
}

// Compares state pointers, so the order of kinds must match the order of the enumeration's table.
// A state that is not found counts as Cartesian.
int32_t VynKinLinear::ReadType() const {
  VynEnumState* const* states = VynKinLinearType::Table();
  const VynEnumState* state = type_->GetData()->At(0);
  const int32_t kinds[] = {Cartesian, LineLine, Spherical, Cylindrical};
  for (int32_t i = 0; i < 4 && states[i] != nullptr; ++i)
    if (states[i] == state) return kinds[i];
  return Cartesian;
}

// Also stores typeValue_, which AfterLoad and the updates read without looking at Type again, so
// this must run before them. Three rows of axes give three distances.
void VynKinLinear::ComputeDimension() {
  typeValue_ = ReadType();
  SetDim(typeValue_ == LineLine ? lineAxes_->GetData()->GetDimension(0) : 3);
}

namespace {

// The position of the state in the axis list: 0, 1 or 2.
int32_t AxisIndex(const VynEnumState* state) {
  VynEnumState* const* states = VynRefFrameAxis::Table();
  for (int32_t i = 0; i < 3 && states[i] != nullptr; ++i)
    if (states[i] == state) return i;
  return 0;
}

}  // namespace

void VynKinLinear::AfterLoad() {
  // The pair lists are emptied after this because pairAxes_ is appended to below; a second load
  // would otherwise keep the old pairs in front.
  SetUpBuffers();
  pairs_.clear();
  pairAxes_.clear();
  if (typeValue_ == LineLine) {
    const auto* axes = lineAxes_->GetData();
    // The axes lie row by row in one flat list: pair 1 takes elements 2 and 3.
    for (int32_t i = 0; i < dim_; ++i)
      pairAxes_.push_back({AxisIndex(axes->At(2 * i)), AxisIndex(axes->At(2 * i + 1))});
    pairs_.assign(static_cast<size_t>(dim_), APair{});
  } else if (typeValue_ == Spherical || typeValue_ == Cylindrical) {
    // The cyclic order keeps the three directions right-handed. With the x axis, k = 0 gives {1,
    // 2, 0}, so the angle runs from y towards z.
    const int32_t k = AxisIndex(angularAxis_->GetData()->At(0));
    perm_[0] = (k + 1) % 3;
    perm_[1] = (k + 2) % 3;
    perm_[2] = k;
    EnsureApproxPos();
  }
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  // Both bindings start as global and are replaced only when the one or two frames are all
  // present; otherwise d stays zero.
  f0_ = f1_ = AFrameBinding::Global();
  if (frames.size() == 1 && frames[0] != nullptr) {
    f1_ = AFrameBinding::Of(frames[0]);
    AddConfigDependency(frames[0]);
    AddDependentFrame(frames[0]);
  } else if (frames.size() == 2 && frames[0] != nullptr && frames[1] != nullptr) {
    f0_ = AFrameBinding::Of(frames[0]);
    f1_ = AFrameBinding::Of(frames[1]);
    for (VynRefFrame* frame : frames) {
      AddConfigDependency(frame);
      AddDependentFrame(frame);
    }
  }
  const double refValue = ref_->GetData()->GetDoubleData()[0];
  // Ref is a floating-point member: 1.7 selects frame 1. The range is tested before the conversion
  // to an index, so a huge value or a NaN never reaches the cast.
  const double k = std::trunc(refValue);
  hasRef_ = k >= 0.0 && k < static_cast<double>(frames.size()) && frames[static_cast<size_t>(k)] != nullptr;
  if (hasRef_) refFrame_ = AFrameBinding::Of(frames[static_cast<size_t>(k)]);
  SetUpJacobianLayout();
}

void VynKinLinear::ResetUpdateStamps() {
  VynKinMeasureReal::ResetUpdateStamps();
  warningArmed_ = true;
}

void VynKinLinear::ToRefAxes(double result[3], const double v[3]) const {
  if (hasRef_) {
    vec3::MulT(refFrame_.A, v, result);
  } else {
    for (int i = 0; i < 3; ++i) result[i] = v[i];
  }
}

void VynKinLinear::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  for (int i = 0; i < 3; ++i) d_[i] = f1_.r[i] - f0_.r[i];
  switch (typeValue_) {
    case Cartesian:
      ToRefAxes(pos_, d_);
      break;
    case LineLine:
      // Half the length, 5 for the default of 10, is read again at each position update, so a
      // changed design value takes effect.
      h_ = axisLength_->GetData()->GetDoubleData()[0] / 2.0;
      for (int32_t i = 0; i < dim_; ++i) PairPos(pairs_[i], i);
      break;
    default:
      PolarPos();
      break;
  }
}

void VynKinLinear::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  for (int i = 0; i < 3; ++i) dDot_[i] = f1_.rDot[i] - f0_.rDot[i];
  switch (typeValue_) {
    case Cartesian:
      if (hasRef_) {
        double rel[3];
        // The axes of Ref turn too, so the derivative of Aᵀd is Aᵀ(dDot - omega × d). With omega =
        // (0, 0, 2), d = (3, 0, 0) and dDot = 0 the bracket is (0, -6, 0). The product stays in
        // wd_ for UpdateAcc.
        vec3::Cross(refFrame_.omega, d_, wd_);
        for (int i = 0; i < 3; ++i) rel[i] = dDot_[i] - wd_[i];
        vec3::MulT(refFrame_.A, rel, vel_);
      } else {
        for (int i = 0; i < 3; ++i) vel_[i] = dDot_[i];
      }
      break;
    case LineLine:
      for (int32_t i = 0; i < dim_; ++i) PairVel(pairs_[i], i);
      break;
    default:
      PolarVel();
      break;
  }
}

void VynKinLinear::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  for (int i = 0; i < 3; ++i) dDDot_[i] = f1_.rDDot[i] - f0_.rDDot[i];
  switch (typeValue_) {
    case Cartesian:
      if (hasRef_) {
        double wdd[3], wdDot[3], wwd[3], rel[3];
        vec3::Cross(refFrame_.omegaDot, d_, wdd);
        vec3::Cross(refFrame_.omega, dDot_, wdDot);
        vec3::Cross(refFrame_.omega, wd_, wwd);
        // The last term is added because dDot_ is the rate in global axes, not the rate seen from
        // Ref. The example of UpdateVel, at constant omega, gives (-12, 0, 0), the pull towards
        // the axis.
        for (int i = 0; i < 3; ++i) rel[i] = dDDot_[i] - wdd[i] - 2.0 * wdDot[i] + wwd[i];
        vec3::MulT(refFrame_.A, rel, acc_);
      } else {
        for (int i = 0; i < 3; ++i) acc_[i] = dDDot_[i];
      }
      break;
    case LineLine:
      for (int32_t i = 0; i < dim_; ++i) PairAcc(pairs_[i], i);
      break;
    default:
      PolarAcc();
      break;
  }
}

void VynKinLinear::PolarPos() {
  x_ = d_[perm_[0]];
  y_ = d_[perm_[1]];
  z_ = d_[perm_[2]];
  rho_ = std::sqrt(x_ * x_ + y_ * y_);
  // Without an approximate position the reference is 0 and the atan2 result stands. With a
  // reference of 6.2, an angle of 0.1 becomes 6.383 instead of jumping back a turn.
  const double* approx = GetApproxPos();
  const double phi = UnwrapAngle(std::atan2(y_, x_), approx ? approx[1] : 0.0);
  if (typeValue_ == Spherical) {
    pos_[0] = std::sqrt(vec3::Dot(d_, d_));
    pos_[1] = phi;
    // This angle rises from the plane normal to the axis. About z, d = (3, 4, 12) gives radius 13,
    // phi 0.927 and elevation 1.176.
    pos_[2] = UnwrapAngle(std::atan2(z_, rho_), approx ? approx[2] : 0.0);
  } else {
    pos_[0] = rho_;
    pos_[1] = phi;
    pos_[2] = z_;
  }
}

void VynKinLinear::PolarVel() {
  xDot_ = dDot_[perm_[0]];
  yDot_ = dDot_[perm_[1]];
  zDot_ = dDot_[perm_[2]];
  rhoDot_ = (x_ * xDot_ + y_ * yDot_) / rho_;
  // Numerator and denominator of phi's rate are kept apart for the quotient rule in PolarAcc. For
  // d = (3, 4, 12) and dDot = (0, 5, 0) they are 15 and 25, so phi changes at 0.6.
  n_ = x_ * yDot_ - y_ * xDot_;
  den_ = x_ * x_ + y_ * y_;
  if (typeValue_ == Spherical) {
    a_ = rho_ * zDot_ - z_ * rhoDot_;
    b_ = z_ * z_ + rho_ * rho_;
    vel_[0] = vec3::Dot(d_, dDot_) / pos_[0];
    vel_[1] = n_ / den_;
    vel_[2] = a_ / b_;
  } else {
    vel_[0] = rhoDot_;
    vel_[1] = n_ / den_;
    vel_[2] = zDot_;
  }
}

void VynKinLinear::PolarAcc() {
  const double xDDot = dDDot_[perm_[0]], yDDot = dDDot_[perm_[1]], zDDot = dDDot_[perm_[2]];
  // Follows from differentiating rho² = x² + y² twice. The example of PolarVel without
  // acceleration gives (25 - 16) / 5 = 1.8.
  const double rhoDDot = (x_ * xDDot + y_ * yDDot + xDot_ * xDot_ + yDot_ * yDot_ - rhoDot_ * rhoDot_) / rho_;
  // The products of xDot_ and yDot_ cancel in this derivative; those of rhoDot_ and zDot_ cancel
  // likewise in aDot below.
  const double nDot = x_ * yDDot - y_ * xDDot;
  const double denDot = 2.0 * (x_ * xDot_ + y_ * yDot_);
  const double phiDDot = (den_ * nDot - denDot * n_) / (den_ * den_);
  if (typeValue_ == Spherical) {
    // Reads the radial rate back from vel_, which must still hold what PolarVel wrote for this
    // state.
    acc_[0] = (vec3::Dot(d_, dDDot_) + vec3::Dot(dDot_, dDot_) - vel_[0] * vel_[0]) / pos_[0];
    acc_[1] = phiDDot;
    const double aDot = rho_ * zDDot - z_ * rhoDDot;
    const double bDot = 2.0 * (z_ * zDot_ + rho_ * rhoDot_);
    acc_[2] = (b_ * aDot - bDot * a_) / (b_ * b_);
  } else {
    acc_[0] = rhoDDot;
    acc_[1] = phiDDot;
    acc_[2] = zDDot;
  }
}
