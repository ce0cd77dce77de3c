/*
 * Computes the model-coordinate geometry of a line between two points and of a vector that starts
 * or ends at a frame's origin. At the start of the Const moment the shared base checks the line
 * style and chooses the frame. At the start of RuntimeVar it passes the line's colour to the text
 * font. Validating the RuntimeVar values then runs UpdateGeometry, which stores the points in
 * members. The bounding boxes read those stored points, so they show the pose of the last
 * UpdateGeometry call.
 */
#include "VynModelLib/VynDrawVector.h"

#include <algorithm>
#include <cmath>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"

VYN_IMPLEMENT_CLASS(VynDrawLine)
VYN_IMPLEMENT_CLASS(VynDrawVector)

namespace {

using M = AMemberAttributes;

// R·v with R row by row, local to global; v itself without axes.
std::array<double, 3> Turn(const double* R, const std::array<double, 3>& v) {
  // Null axes mean that the components are already global. With rows (0,-1,0), (1,0,0), (0,0,1)
  // the vector (1,0,0) becomes (0,1,0).
  if (!R) return v;
  return {R[0] * v[0] + R[1] * v[1] + R[2] * v[2], R[3] * v[0] + R[4] * v[1] + R[5] * v[2],
          R[6] * v[0] + R[7] * v[1] + R[8] * v[2]};
}

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewSwitchVarMember({owner, name, M::Optional, M::Const});
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// Only ever widens the box, so min and max must hold a valid start before the call. A range of 0
// to 2 joined with 3 becomes 0 to 3.
template <class T>
void JoinBox(double min[3], double max[3], const std::array<T, 3>& p) {
  for (int i = 0; i < 3; ++i) {
    min[i] = std::min(min[i], static_cast<double>(p[i]));
    max[i] = std::max(max[i], static_cast<double>(p[i]));
  }
}

}  // namespace

// ---- Shared part ----

VynDrawLineBase::VynDrawLineBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)),
      pick_(new FramePick(this)),
      frame_(dynamic_cast<VynRefFrame*>(owner)) {
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 0, 1, 0);
}

VynDrawLineBase::~VynDrawLineBase() = default;

// Runs from the derived constructors, not the base one, so the style pointers stay null until
// then. A derived class can set its own TextRelPos default only after this call.
void VynDrawLineBase::CreateStyleMembers() {
  line_ = NewMember<VynStyleDrawLineWithCaps>({this, "Line", M::Optional, M::Const});
  text_ = NewStringVarMember({this, "Text", M::Optional, M::Const});
  text_->GetData()->SetString("", 0);
  textRelPos_ = NewVarMember({this, "TextRelPos", M::Optional, M::Const});
  textFont_ = NewMember<VynStyleFont3DView>({this, "TextFont", M::Optional, M::Const});
}

double VynDrawLineBase::GetThicknessValue() const { return fnparam::FloatOf(line_->GetThickness(), 0.0); }

std::array<double, 3> VynDrawLineBase::GetLineColour() const { return fnparam::ThreeOf(line_->GetRGB()); }

// Returns true for the two moments handled here and false for the others; the derived classes
// combine that with the inherited answer.
bool VynDrawLineBase::HandleMomentStart(TEvaluationMoment moment, const char* missingFrameText) {
  if (moment == M::Const) {
    // Caps the model leaves open are None after the style's check; the
    // pictures of existing models rely on that.
    line_->ValidateObject();
    pick_->RefreshIfStale();
    if (pick_->Size() > 0) {
      frame_ = pick_->GetAt(0);
    } else if (auto* owner = dynamic_cast<VynRefFrame*>(GetOwner())) {
      // The owner is looked up again because frame_ may still hold a member chosen by an earlier
      // Const pass.
      frame_ = owner;
    } else {
      VynErrorInObject_IncompleteCppCodedError(this, missingFrameText, 5).Raise();
    }
    return true;
  }
  if (moment == M::RuntimeVar) {
    auto* fontColour = dynamic_cast<VynValue*>(textFont_->FindMemberByName(ACollectedStr("RGB")));
    // A colour given in the model wins. Otherwise the line's colour is copied at each RuntimeVar
    // start, so the text follows a changed line colour. A font without an RGB member is skipped,
    // as the cast then gives null.
    if (fontColour && !fontColour->IsDefinedInModel()) {
      const auto c = GetLineColour();
      for (int i = 0; i < 3; ++i) fontColour->GetData()->SetDouble(c[i], i);
      fontColour->SetCodeInitialisationKind(1);
    }
    return true;
  }
  return false;
}

// ---- Line ----

VynDrawLine::VynDrawLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawLineBase(owner, name, std::move(attributes)),
      p0_(NewMember<VynVec3>({this, "p0", M::Obligatory, M::RuntimeVar})),
      p1_(NewMember<VynVec3>({this, "p1", M::Obligatory, M::RuntimeVar})),
      offset_(NewMember<VynVec3>({this, "Offset", M::Optional, M::RuntimeVar})) {
  // With a zero default the offset start coincides with the true start unless the model gives an
  // Offset.
  for (int i = 0; i < 3; ++i) offset_->GetData()->SetDouble(0.0, i);
  globalCoord_ = NewSwitch(this, "GlobalCoord", true);
  dirAxis_ = NewMember<VynRefFrameAxis>({this, "DirAxis", M::Optional, M::Const});
  const int32_t open[] = {-1, -2};
  dirAxis_->GetData()->SetDimensions(open);
  CreateStyleMembers();
  textRelPos_->GetData()->SetDouble(0.5, 0);
}

VynDrawLine::~VynDrawLine() = default;

bool VynDrawLine::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynDrawObject::OnEvaluationMomentStart(moment);
  // Both results are stored before they are combined, so the shared handling runs even when the
  // inherited call returns true.
  const bool own = HandleMomentStart(
      moment, "Missing VynRefFrame for VynDrawLine. Either a member or the owner must be an VynRefFrame.");
  return inherited || own;
}

bool VynDrawLine::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynDrawObject::ValidateValuesOfMoment(moment);
  if (moment == M::Const) SetUpAxisMask();
  if (moment == M::RuntimeVar) UpdateGeometry();
  return result;
}

// Starts from a full reset so that axes from an earlier evaluation don't linger. Every component
// is marked for zeroing, then each listed axis releases its own; a repeated axis changes nothing.
// The order of the first three table entries must match the component order. Listing only the
// first entry gives {false, true, true}.
void VynDrawLine::SetUpAxisMask() {
  maskOn_ = false;
  zero_ = {true, true, true};
  if (!dirAxis_->IsDefinedInModel()) return;
  maskOn_ = true;
  VynEnumState* const* states = VynRefFrameAxis::Table();
  const int32_t count = dirAxis_->GetData()->GetNumberOfElements();
  for (int32_t k = 0; k < count; ++k) {
    const VynEnumState* state = dirAxis_->GetData()->At(k);
    for (int i = 0; i < 3 && states[i] != nullptr; ++i)
      if (states[i] == state) zero_[i] = false;
  }
}

void VynDrawLine::UpdateGeometry() {
  const double* origin = frame_ ? frame_->GetPosition() : nullptr;
  O_ = origin ? Vec{origin[0], origin[1], origin[2]} : Vec{0.0, 0.0, 0.0};
  const Vec p0 = fnparam::ThreeOf(p0_), p1 = fnparam::ThreeOf(p1_), offset = fnparam::ThreeOf(offset_);
  Vec d{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  // The mask is applied before the turn, so it acts on frame components when GlobalCoord is off
  // and on global ones when it is on.
  Vec masked = d;
  if (maskOn_)
    for (int i = 0; i < 3; ++i)
      if (zero_[i]) masked[i] = 0.0;
  // GlobalCoord only drops the rotation; the points are still measured from the frame's origin.
  const double* R = IsOn(globalCoord_) ? nullptr : (frame_ ? frame_->GetAxes() : nullptr);
  D_ = Turn(R, masked);
  F_ = Turn(R, d);
  const Vec p0g = Turn(R, p0), offsetg = Turn(R, offset);
  for (int i = 0; i < 3; ++i) {
    S_[i] = O_[i] + p0g[i];
    Soff_[i] = S_[i] + offsetg[i];
  }
  L_ = std::sqrt(D_[0] * D_[0] + D_[1] * D_[1] + D_[2] * D_[2]);
  // A zero length skips the division, and u_ keeps its previous value, which is zero at first.
  if (L_ > 0.0)
    for (int i = 0; i < 3; ++i) u_[i] = D_[i] / L_;
  // The text lies at a fraction of the drawn length plus two thicknesses: length 3, TextRelPos 0.5
  // and thickness 0.1 give 1.5 + 0.2 = 1.7 from the offset start.
  const double along = fnparam::FloatOf(textRelPos_, 0.5) * L_ + 2.0 * GetThicknessValue();
  for (int i = 0; i < 3; ++i) {
    // The drawn end uses the offset and the mask, the true end neither. With the origin and p0 at
    // zero, p1 (3,4,0), Offset (0,1,0) and only the first axis listed, the line runs from (0,1,0)
    // to (3,1,0), while the true end is (3,4,0).
    Eoff_[i] = Soff_[i] + D_[i];
    E_[i] = S_[i] + F_[i];
    T_[i] = Soff_[i] + along * u_[i];
  }
}

asg::ASGCompositeObject* VynDrawLine::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                      bool flag) {
  // Without a registered maker the base class builds the node; with one, the member nodes are
  // created under the node it returns.
  if (const auto make = GetDrawNodeMakers().line) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

void VynDrawLine::GetBoundingBox(double min[3], double max[3]) {
  JoinBox(min, max, S_);
  JoinBox(min, max, Soff_);
  JoinBox(min, max, Eoff_);
}

// ---- Vector ----

VynDrawVector::VynDrawVector(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawLineBase(owner, name, std::move(attributes)),
      vec_(NewMember<VynVec3>({this, "Vec", M::Obligatory, M::RuntimeVar})),
      pointAway_(NewSwitch(this, "PointAway", true)) {
  globalCoord_ = NewSwitch(this, "GlobalCoord", true);
  CreateStyleMembers();
  // Places the text by default at the far end of the vector, where the line uses its middle.
  textRelPos_->GetData()->SetDouble(1.0, 0);
  drawCoord_ = NewSwitch(this, "DrawCoord", false);
}

VynDrawVector::~VynDrawVector() = default;

bool VynDrawVector::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynDrawObject::OnEvaluationMomentStart(moment);
  const bool own = HandleMomentStart(
      moment, "Missing VynRefFrame for VynDrawVector. Either a member or the owner must be an VynRefFrame.");
  return inherited || own;
}

bool VynDrawVector::OnEvaluationMoment(TEvaluationMoment moment) {
  VynDrawObject::OnEvaluationMoment(moment);
  return moment == M::RuntimeVar;
}

bool VynDrawVector::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynDrawObject::ValidateValuesOfMoment(moment);
  if (moment == M::RuntimeVar) UpdateGeometry();
  return result;
}

// The vector keeps its direction whichever end sits at the origin; PointAway only decides whether
// the origin is the tail or the head. The components are narrowed to float before the length is
// taken, so length and direction match the stored vector.
void VynDrawVector::UpdateGeometry() {
  const double* origin = frame_ ? frame_->GetPosition() : nullptr;
  const double* R = IsOn(globalCoord_) ? nullptr : (frame_ ? frame_->GetAxes() : nullptr);
  const std::array<double, 3> v = Turn(R, fnparam::ThreeOf(vec_));
  for (int i = 0; i < 3; ++i) v_[i] = static_cast<float>(v[i]);
  L_ = std::sqrt(v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2]);
  if (L_ > 0.0f)
    for (int i = 0; i < 3; ++i) u_[i] = v_[i] / L_;
  // This distance is measured from the origin towards the far end. For Vec (0,0,2), TextRelPos 1
  // and thickness 0.1 it is 2.2: the text sits at +2.2 past the head when pointing away, and at
  // -2.2 past the tail otherwise.
  const float f = static_cast<float>(fnparam::FloatOf(textRelPos_, 1.0) * L_ + 2.0 * GetThicknessValue());
  const bool away = IsOn(pointAway_);
  for (int i = 0; i < 3; ++i) {
    const float o = origin ? static_cast<float>(origin[i]) : 0.0f;
    A_[i] = away ? o : o - v_[i];
    B_[i] = away ? o + v_[i] : o;
    T_[i] = away ? o + f * u_[i] : o - f * u_[i];
  }
}

asg::ASGCompositeObject* VynDrawVector::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  if (const auto make = GetDrawNodeMakers().vector) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

void VynDrawVector::GetBoundingBox(double min[3], double max[3]) {
  JoinBox(min, max, A_);
  JoinBox(min, max, B_);
}
