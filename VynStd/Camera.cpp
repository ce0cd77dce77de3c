/*
 * Computes where a camera stands and looks, and fills the view record from which a picture is
 * made. A scene update enters through OnEvaluationMomentStart, which calls the virtual
 * UpdateCameraPose; the derived cameras refresh their cached pose there, while the base class
 * reads its attached object directly. WriteView then asks the virtual WriteViewPose for the pose
 * and adds projection and background. The look-at camera writes its cache, so its pose must have
 * been updated first. GetViewIndex separately picks the view state to render, drawing on the
 * installed ASceneViewStates source.
 */
#include "VynStd/Camera.h"

#include <cmath>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SceneView.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/Scene.h"
#include "VynStd/StyleMembers.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynCamera)
VYN_IMPLEMENT_CLASS(VynCameraLookAt)
VYN_IMPLEMENT_CLASS(VynCameraModelView)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

// Not owned here: whoever installs the source keeps it alive and sets null before it goes.
// GetViewIndex copes with null.
ASceneViewStates* gViewStates = nullptr;

constexpr const char* kModelViewNeedsModelState =
    "Using ModelViewDefinitions is only supported when RenderUserInterfaceViewState is set to Off. "
    "RenderUserInterfaceViewState changed to Off for rendering.";
constexpr const char* kDegenerateLookAt =
    "The eye point coincides with the look-at point, or the up point lies on the line of sight; the camera keeps "
    "its previous pose until its points define a view direction and an up direction again.";

template <class T>
T* NewSetting(VynFolder* owner, const char* name) {
  return NewStyleMember<T>(owner, name, M::ModelSceneVar);
}

VynVar* NewNumber(VynFolder* owner, const char* name, double value) {
  auto* member = NewSetting<VynVar>(owner, name);
  member->GetData()->SetDouble(value, 0);
  return member;
}

// For values whose data type is not known beforehand. The fallback covers absent data, an index
// past the end and data that offers no doubles, so a two-element value asked for index 2 yields
// the fallback.
double ElementOf(const VynValue* value, int32_t index, double fallback) {
  const AData* data = value->GetData();
  if (!data || data->GetNumberOfElements() <= index) return fallback;
  const double* elements = data->GetDoubleData();
  return elements ? elements[index] : fallback;
}

// Number members keep one AFloatData for life: cameras, which read them at
// every scene update, take its numbers without asking for the data's type.
double ElementOf(const VynFloat* value, int32_t index, double fallback) {
  const AFloatData* data = value->GetData();
  if (data->GetNumberOfElements() <= index) return fallback;
  return static_cast<const double*>(data->GetElements())[index];
}

// Zero for each missing element.
void PointOf(const VynFloat* value, double p[3]) {
  const AFloatData* data = value->GetData();
  const int32_t count = data->GetNumberOfElements();
  const auto* elements = static_cast<const double*>(data->GetElements());
  for (int32_t k = 0; k < 3; ++k) p[k] = k < count ? elements[k] : 0.0;
}

// R * local + P, R row by row.
void ToGlobal(const double* R, const double* P, const double local[3], double out[3]) {
  // out must not overlap local: out[0] is written before local[0] is read again for the next row.
  for (int32_t i = 0; i < 3; ++i)
    out[i] = R[3 * i] * local[0] + R[3 * i + 1] * local[1] + R[3 * i + 2] * local[2] + P[i];
}

// The rotation of Euler parameters as written, not normalised first.
void AxesOfEuler(const double e[4], double R[9]) {
  // The 0.5 terms presume parameters of unit length. (1, 0, 0, 0) gives 2 * (1 - 0.5) = 1 on the
  // diagonal and 0 elsewhere, the identity; parameters of another length give a matrix that is no
  // pure rotation.
  R[0] = 2 * (e[0] * e[0] + e[1] * e[1] - 0.5);
  R[1] = 2 * (e[1] * e[2] - e[0] * e[3]);
  R[2] = 2 * (e[1] * e[3] + e[0] * e[2]);
  R[3] = 2 * (e[1] * e[2] + e[0] * e[3]);
  R[4] = 2 * (e[0] * e[0] + e[2] * e[2] - 0.5);
  R[5] = 2 * (e[2] * e[3] - e[0] * e[1]);
  R[6] = 2 * (e[1] * e[3] - e[0] * e[2]);
  R[7] = 2 * (e[2] * e[3] + e[0] * e[1]);
  R[8] = 2 * (e[0] * e[0] + e[3] * e[3] - 0.5);
}

// A member of the global camera settings ("Camera" of the settings root).
const VynValue* CameraSetting(const char* name) {
  // Null when any link of the path is missing; the caller then supplies its own default.
  VynScriptApp* app = GetVynScriptApp();
  VynFolder* settings = app ? app->GetSettingsRoot() : nullptr;
  const VynObject* camera = settings ? settings->FindMemberByName(ACollectedStr::Get("Camera")) : nullptr;
  const VynObject* member = camera ? camera->FindMemberByName(ACollectedStr::Get(name)) : nullptr;
  return member ? AsVynValue(member) : nullptr;
}

void SetSwitch(VynSwitchVar* value, bool on) { fnparam::SetEnumValue(value, on ? 1 : 0); }

}  // namespace

ASceneViewStates* GetSceneViewStates() { return gViewStates; }
void SetSceneViewStates(ASceneViewStates* states) { gViewStates = states; }

// ---- VynCamera ----

VynCamera::VynCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynModelViewObject(owner, name, std::move(attributes)),
      focalDist_(NewNumber(this, "FocalDist", 1.0)),
      focalHeight_(NewNumber(this, "FocalHeight", 1.0)),
      near_(NewNumber(this, "Near", 0.001)),
      far_(NewNumber(this, "Far", 1000.0)),
      perspective_(NewSetting<VynSwitchVar>(this, "Perspective")),
      renderUserView_(NewSetting<VynSwitchVar>(this, "RenderUserInterfaceViewState")),
      modelViewDefinitions_(NewObjectPtrArrayMember({this, "ModelViewDefinitions", M::Optional, M::ModelSceneVar})),
      // The camera owns the pick from here on and deletes it with itself.
      scenes_(new ScenePick(this)),
      attached_(dynamic_cast<Vyn3DObject*>(owner)) {
  GetExpectedMembers().Add(VynScene::RuntimeClass(), 0, 1, 0);
}
VynCamera::~VynCamera() = default;

bool VynCamera::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // The call is virtual, so this one hook serves the derived cameras as well.
  if (moment != M::ModelSceneVar) return false;
  UpdateCameraPose();
  return true;
}

bool VynCamera::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynModelViewObject::ValidateValuesOfMoment(moment);
  if (moment != M::ModelSceneVar) return answer;
  // Problems found here are reported without stopping, and the moment is answered with true
  // whatever the base said.
  CheckCameraValues();
  return true;
}

void VynCamera::CheckCameraValues() {
  // A NaN passes: only a number at or below zero is refused.
  if (GetFocalDist() <= 0.0) {
    AErrorInObject_FloatValueOutOfRange message(focalDist_, 0.0, false, false, 0.0, false, true);
    message.SetType(4);
    message.Report();
  }
  const AData* definitions = modelViewDefinitions_->GetData();
  // With definitions present, GetViewIndex takes a separate view state and never looks at this
  // switch. Turning it Off keeps the member in line with what is rendered.
  if (renderUserView_->IsOn() && definitions && definitions->GetNumberOfElements() > 0) {
    VynErrorInObject_IncompleteCppCodedError(renderUserView_, kModelViewNeedsModelState, 3).Report();
    SetSwitch(renderUserView_, false);
  }
}

void VynCamera::AfterLoad() {
  // The pick is brought up to date before its size is read. The choice is made here alone, so a
  // scene added afterwards does not become the chosen one; with no scene the pointer stays null
  // and WriteView uses the global settings.
  scenes_->RefreshIfStale();
  chosenScene_ = scenes_->Size() > 0 ? scenes_->GetAt(0) : nullptr;
}

const double* VynCamera::GetPosition() const { return attached_ ? attached_->GetPosition() : nullptr; }
const double* VynCamera::GetAxes() const { return attached_ ? attached_->GetAxes() : nullptr; }
const double* VynCamera::GetEulerParameters() const { return attached_ ? attached_->GetEulerParameters() : nullptr; }

double VynCamera::GetFocalDist() const { return ElementOf(focalDist_, 0, 1.0); }
double VynCamera::GetFocalHeight() const { return ElementOf(focalHeight_, 0, 1.0); }

void VynCamera::WriteViewPose(ASG::ASGView& view) const {
  const double focal = GetFocalDist();
  view.eyeDistance = static_cast<float>(focal);
  const double* R = attached_ ? attached_->GetAxes() : nullptr;
  const double* P = attached_ ? attached_->GetPosition() : nullptr;
  const double* E = attached_ ? attached_->GetEulerParameters() : nullptr;
  // The pose is used whole or not at all: if one of the three parts is missing, the default view
  // replaces the others too. With a focal distance of 2 its centre is (0, 0, -2).
  if (!R || !P || !E) {
    // Eye at the global origin, looking along negative z.
    const float centre[3] = {0.0f, 0.0f, static_cast<float>(-focal)};
    const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    std::copy(centre, centre + 3, view.centre);
    std::copy(identity, identity + 4, view.eulerParams);
    return;
  }
  // R[3 * i + 2] walks down the third column, the object's z axis. The camera looks along negative
  // z, so the centre lies one focal distance that way: position (0, 0, 5), identity axes and focal
  // distance 2 give (0, 0, 3).
  for (int32_t i = 0; i < 3; ++i) view.centre[i] = static_cast<float>(P[i] - focal * R[3 * i + 2]);
  for (int32_t k = 0; k < 4; ++k) view.eulerParams[k] = static_cast<float>(E[k]);
}

void VynCamera::WriteViewProjection(ASG::ASGView& view) const {
  // The fallbacks repeat the constructor's defaults, so a value that has lost its element acts
  // like an untouched one.
  view.nearPlane = static_cast<float>(ElementOf(near_, 0, 0.001));
  view.farPlane = static_cast<float>(ElementOf(far_, 0, 1000.0));
  view.focalDistance = static_cast<float>(GetFocalDist());
  view.focalHeight = static_cast<float>(GetFocalHeight());
  view.perspective = perspective_->IsOn() ? 1 : 0;
}

void VynCamera::WriteView(ASG::ASGView& view) const {
  WriteViewPose(view);
  WriteViewProjection(view);
  if (chosenScene_) return chosenScene_->WriteView(view, 0);
  // The fallback works per component: a BackgroundColor with two numbers still gets 0.94 as its
  // third.
  const VynValue* background = CameraSetting("BackgroundColor");
  const double fallback[3] = {0.9, 0.9, 0.94};
  for (int32_t k = 0; k < 3; ++k)
    view.background[k] = static_cast<float>(background ? ElementOf(background, k, fallback[k]) : fallback[k]);
}

void VynCamera::ReadViewProjection(const ASG::ASGView& view) {
  // The record holds floats, so a number that went out through WriteViewProjection may come back
  // changed in its last digits.
  near_->GetData()->SetDouble(view.nearPlane, 0);
  far_->GetData()->SetDouble(view.farPlane, 0);
  focalDist_->GetData()->SetDouble(view.focalDistance, 0);
  focalHeight_->GetData()->SetDouble(view.focalHeight, 0);
  // Exactly 1 means On, the number WriteViewProjection writes; any other number turns the switch
  // Off.
  SetSwitch(perspective_, view.perspective == 1);
}

int32_t VynCamera::GetViewIndex() {
  // Once computed, the index stays: later changes to the definitions or the switch have no effect
  // on it.
  if (viewIndexComputed_) return viewIndex_;
  const AObjectPtrData* definitions = modelViewDefinitions_->GetData();
  const int32_t count = definitions ? definitions->GetNumberOfElements() : 0;
  if (count == 0) {
    viewIndex_ = renderUserView_->IsOn() ? 2 : 1;
    viewIndexComputed_ = true;
    return viewIndex_;
  }
  // Without a scene there is no view of its own to take; the model's state
  // stands in until there is one.
  if (!gViewStates) return 1;
  // Each call uses up a view state, so the result is marked as computed at once, before the
  // definitions are applied. The early return above leaves the mark unset, and a later call tries
  // again.
  viewIndex_ = gViewStates->TakeViewState();
  viewIndexComputed_ = true;
  AModelViewEntry* entry = GetModelViewEntry();
  // Without a model view entry nothing is applied, but the state taken is still kept and returned.
  // Definitions are applied in array order.
  for (int32_t i = 0; entry && i < count; ++i) {
    VynObject* object = definitions->At(i).object;
    // An element may be a reference; the class test below has to see its target.
    if (object && object->IsRefObject()) object = object->GetReferenceTarget();
    // Any other element stands for no definition, which applies nothing.
    if (object && object->IsKindOf(VynModelViewDefinition::RuntimeClass()))
      entry->ApplyModelViewDefinition(*static_cast<VynModelViewDefinition*>(object), viewIndex_);
  }
  return viewIndex_;
}

// ---- VynCameraLookAt ----

VynCameraLookAt::VynCameraLookAt(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynCamera(owner, name, std::move(attributes)),
      eyePoint_(NewSetting<VynVec3>(this, "EyePoint")),
      lookAtPoint_(NewSetting<VynVec3>(this, "LookAtPoint")),
      upPoint_(NewSetting<VynVec3>(this, "UpPoint")) {}
VynCameraLookAt::~VynCameraLookAt() = default;

// Works in local variables up to the validity test, so a rejected set of points leaves the whole
// cached pose untouched. For an eye at (0, 0, 5), a look-at point at the origin and an up point at
// (0, 1, 0), z is (0, 0, 1), x is (1, 0, 0), y is (0, 1, 0) and the distance is 5.
void VynCameraLookAt::UpdateCameraPose() {
  double e[3], c[3], u[3];
  PointOf(eyePoint_, e);
  PointOf(lookAtPoint_, c);
  PointOf(upPoint_, u);
  const Vyn3DObject* attached = GetAttachedObject();
  const double* R = attached ? attached->GetAxes() : nullptr;
  const double* P = attached ? attached->GetPosition() : nullptr;
  if (R && P) {
    // The three points are given in the attached object's frame.
    const double local[3][3] = {{e[0], e[1], e[2]}, {c[0], c[1], c[2]}, {u[0], u[1], u[2]}};
    // The inputs are copies because e, c and u are overwritten, and ToGlobal cannot work in place.
    ToGlobal(R, P, local[0], e);
    ToGlobal(R, P, local[1], c);
    ToGlobal(R, P, local[2], u);
  }
  const double d[3] = {e[0] - c[0], e[1] - c[1], e[2] - c[2]};
  const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero distance makes this NaN, which the test below keeps out of the members.
  const double z[3] = {d[0] / dist, d[1] / dist, d[2] / dist};
  // The up point is a position, not a direction; the direction is measured from the look-at point.
  const double w[3] = {u[0] - c[0], u[1] - c[1], u[2] - c[2]};
  double x[3] = {w[1] * z[2] - w[2] * z[1], w[2] * z[0] - w[0] * z[2], w[0] * z[1] - w[1] * z[0]};
  // The cross product's length is that of w times the sine of its angle to z. Comparing it with
  // wLength makes the test independent of the model's units. An up point on the look-at point
  // gives 0 > 0, which fails as well.
  const double xLength = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  const double wLength = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  // Without a view direction, or with an up direction along it, the axes
  // are undefined: keep the last valid pose rather than write NaNs.
  if (!(dist > 0.0) || !std::isfinite(dist) || !(xLength > 1e-12 * wLength) || !std::isfinite(xLength)) {
    // One message per degenerate stretch: the flag holds back repeats at each update and is
    // cleared as soon as a pose is valid.
    if (!degenerateReported_) {
      degenerateReported_ = true;
      VynErrorInObject_IncompleteCppCodedError(this, kDegenerateLookAt, 4).Report();
    }
    return;
  }
  degenerateReported_ = false;
  for (double& v : x) v /= xLength;
  // The cross product of two perpendicular unit vectors already has length 1, so y needs no
  // scaling.
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  for (int32_t i = 0; i < 3; ++i) {
    eye_[i] = e[i];
    centre_[i] = c[i];
    // x, y and z become the columns of a matrix stored row by row, the layout ToGlobal and the
    // base class read.
    axes_[3 * i] = x[i];
    axes_[3 * i + 1] = y[i];
    axes_[3 * i + 2] = z[i];
  }
  eyeDistance_ = dist;
  // The axes are orthonormal to rounding by construction.
  AMath::OrthonormalMatrix2eulerpar(axes_, euler_);
}

void VynCameraLookAt::WriteViewPose(ASG::ASGView& view) const {
  for (int32_t i = 0; i < 3; ++i) view.centre[i] = static_cast<float>(centre_[i]);
  for (int32_t k = 0; k < 4; ++k) view.eulerParams[k] = static_cast<float>(euler_[k]);
  // The measured distance from eye to look-at point, where the base class writes FocalDist.
  view.eyeDistance = static_cast<float>(eyeDistance_);
}

// ---- VynCameraModelView ----

VynCameraModelView::VynCameraModelView(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynCamera(owner, name, std::move(attributes)),
      pos_(NewSetting<VynVec3>(this, "Pos")),
      eulerPar_(NewSetting<VynVec4>(this, "EulerPar")),
      lookAtDist_(NewSetting<VynVar>(this, "LookAtDist")) {}
VynCameraModelView::~VynCameraModelView() = default;

bool VynCameraModelView::ValidateValuesOfMoment(TEvaluationMoment moment) {
  // Calls the grandparent on purpose of scope: CheckCameraValues in VynCamera does not run for
  // this class, so neither FocalDist nor RenderUserInterfaceViewState is checked here.
  const bool answer = VynModelViewObject::ValidateValuesOfMoment(moment);
  return moment == M::ModelSceneVar ? true : answer;
}

const double* VynCameraModelView::GetEulerParameters() const {
  const AData* data = eulerPar_->GetData();
  // Callers read four numbers through the pointer, so a shorter value yields null; VynDrawCamera
  // then falls back to no rotation.
  return data && data->GetNumberOfElements() >= 4 ? data->GetDoubleData() : nullptr;
}

void VynCameraModelView::UpdateCameraPose() {
  double pos[3];
  PointOf(pos_, pos);
  const Vyn3DObject* attached = GetAttachedObject();
  const double* R = attached ? attached->GetAxes() : nullptr;
  const double* P = attached ? attached->GetPosition() : nullptr;
  if (R && P) return ToGlobal(R, P, pos, eye_);
  double e[4];
  for (int32_t k = 0; k < 4; ++k) e[k] = ElementOf(eulerPar_, k, 0.0);
  AxesOfEuler(e, axes_);
  const double distance = ElementOf(lookAtDist_, 0, 0.0);
  // Steps back from the centre along the z axis: Pos at the origin, a distance of 10 and identity
  // axes put the eye at (0, 0, 10).
  for (int32_t i = 0; i < 3; ++i) eye_[i] = pos[i] + distance * axes_[3 * i + 2];
}

void VynCameraModelView::WriteViewPose(ASG::ASGView& view) const {
  // The record's pose fields keep what the caller put there. Otherwise the members are read
  // directly, not the cache, so no pose update is needed first.
  if (GetAttachedObject()) return;
  for (int32_t i = 0; i < 3; ++i) view.centre[i] = static_cast<float>(ElementOf(pos_, i, 0.0));
  for (int32_t k = 0; k < 4; ++k) view.eulerParams[k] = static_cast<float>(ElementOf(eulerPar_, k, 0.0));
  view.eyeDistance = static_cast<float>(ElementOf(lookAtDist_, 0, 0.0));
}

void VynCameraModelView::ReadViewPose(const ASG::ASGView& view) {
  // The same condition as in WriteViewPose, so an attached camera's members are not overwritten by
  // a pose it never wrote.
  if (GetAttachedObject()) return;
  for (int32_t i = 0; i < 3; ++i) pos_->GetData()->SetDouble(view.centre[i], i);
  for (int32_t k = 0; k < 4; ++k) eulerPar_->GetData()->SetDouble(view.eulerParams[k], k);
  lookAtDist_->GetData()->SetDouble(view.eyeDistance, 0);
}
