// The three-dimensional applied force and moment on one frame.
#include "VynModelLib/VynForce3D.h"

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"

// Applies a three-component force or moment to one frame through a measure that the object creates
// itself. The constructor builds that measure and ties its three components to the three force
// entries, and AfterLoad hands it the picked frame. At the velocity level the global or the local
// vector is chosen, and the choice is kept in useLocal_. UpdateForce then writes the vector into
// Fin in global components, and the base classes carry it on to Fout. The force and the moment
// class share the helpers and differ in the measure and its settings.
VYN_IMPLEMENT_CLASS(VynForce3D)
VYN_IMPLEMENT_CLASS(VynMoment3D)

namespace {

using M = AMemberAttributes;

constexpr const char* kBoth = "Local (Flocal) and global (F) force cannot be defined simultaneously";
constexpr const char* kNeither = "Either local (Flocal) or global (F) components of the force must be defined";
constexpr const char* kBothMoments = "Local (Mlocal) and global (M) moment cannot be defined simultaneously";
constexpr const char* kNeitherMoment = "Either local (Mlocal) or global (M) components of the moment must be defined";
constexpr const char* kExtraMeasure = "Wrong kinematic measures; measures should not be added to this type of object";

// The measure a vector force acts along: Denied throughout, its frames set
// by the force, its three components the force's entries.
template <class Measure>
Measure* NewOwnMeasure(VynKinMeasureUsr* force, const char* name) {
  auto* measure = NewMember<Measure>({force, name, M::Denied, M::Const, M::Normal});
  SetInitialisationRecursive(*measure, M::Denied);
  measure->AddRefFrame(nullptr);
  measure->GetRefFramesMember()->AddDependency(force->GetRefFramesMember());
  // The user supplies a frame instead of a measure, so the inherited expectation of a measure is
  // swapped for one of a single frame.
  force->GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  force->GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 1, 0);
  force->AddKinMeasure(measure);
  force->SetKinMeasureCount(3);
  // Component i of the measure becomes coordinate i of the force, so Fin[0] to Fin[2] are the
  // three global components in order.
  for (int32_t i = 0; i < 3; ++i) force->SetKinMeasure(measure, i, i);
  return measure;
}

// The picked frames handed to the measure as references and as its frames;
// answers the axes of the first frame.
const double* HandFramesTo(VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* pick, VynKinMeasureBase* measure) {
  pick->Refresh();
  // The count is set before the loop because SetRefFrame fills numbered places: with one frame
  // picked, only place 0 exists.
  measure->SetRefFrameCount(static_cast<int32_t>(pick->Size()));
  for (size_t i = 0; i < pick->Size(); ++i) {
    VynRefFrame* frame = pick->GetAt(i);
    // The frame is configured before the measure refers to it and before its axes are fetched
    // below.
    VynConfigFolder::Configure(frame);
    AddReferenceMember(frame, measure, false);
    measure->SetRefFrame(frame, static_cast<int32_t>(i));
  }
  // Null when no frame was picked; GlobalVector then falls back to the global vector.
  return pick->Size() > 0 ? pick->GetAt(0)->GetAxes() : nullptr;
}

// True when the local vector is to be used; both or neither given is an
// error.
bool ChooseLocal(VynObject* force, const VynVec3* global, const VynVec3* local, const char* both, const char* neither) {
  const bool isGlobal = global->IsDefinedInModel(), isLocal = local->IsDefinedInModel();
  // One comparison catches both mistakes: equal flags mean that both vectors were given or neither
  // was, and isGlobal then picks the message. An F of 0 0 0 in the model still counts as given,
  // since the test doesn't look at the values.
  if (isGlobal == isLocal) VynErrorInObject_IncompleteCppCodedError(force, isGlobal ? both : neither, 5).Raise();
  return isLocal;
}

// out := A·local (A row-major, local to global) or global.
void GlobalVector(double* out, bool useLocal, const double* A, const VynVec3* global, const VynVec3* local) {
  const double* g = global->GetData()->GetDoubleData();
  const double* l = local->GetData()->GetDoubleData();
  // With the rows of A as (0, -1, 0), (1, 0, 0), (0, 0, 1), a local (1, 0, 0) becomes the global
  // (0, 1, 0): a quarter turn about the third axis. Without axes the global vector is copied
  // instead.
  for (int i = 0; i < 3; ++i)
    out[i] = useLocal && A != nullptr ? A[3 * i] * l[0] + A[3 * i + 1] * l[1] + A[3 * i + 2] * l[2] : g[i];
}

// Gives the vector that was left out definite numbers, because GlobalVector can fall back to the
// global one even when the local one was chosen.
void ZeroUndefined(VynVec3* global, VynVec3* local) {
  for (VynVec3* vector : {global, local})
    if (!vector->IsDefinedInModel()) vector->SetAllElements(0.0);
}

// Answers null both for a missing member and for one of another class, so callers can skip a
// setting the folder doesn't have instead of making a bad cast.
template <class T>
T* OwnMember(VynFolder* folder, const char* name) {
  VynObject* member = folder->FindMemberByName(ACollectedStr(name));
  return member != nullptr && member->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(member) : nullptr;
}

// The global angular velocity as the rate of the orientation measure.
void SetRateSwitches(VynFolder* orientation) {
  // Both switches are put in their second state; a switch that isn't found is passed over.
  for (const char* name : {"AngVelOnOff", "AngVelGlobal"})
    if (auto* on = OwnMember<VynSwitchVar>(orientation, name); on != nullptr && on->GetStates()[0] != nullptr)
      on->GetData()->SetAt(on->GetStates()[1], 0);
  if (auto* ref = OwnMember<VynVar>(orientation, "Ref")) ref->SetAllElements(-1.0);
}

}  // namespace

VynForce3D::VynForce3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  linear_ = NewOwnMeasure<VynKinLinear>(this, "Linear");
  // Both vectors are optional to the reader because either one will do; the rule that exactly one
  // is given is enforced later by ChooseLocal.
  global_ = NewVec3Member({this, "F", M::Optional, M::VelVar, M::Normal});
  local_ = NewVec3Member({this, "Flocal", M::Optional, M::VelVar, M::Normal});
}

VynForce3D::~VynForce3D() = default;

bool VynForce3D::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynForceBase::OnEvaluationMomentStart(moment);
  if (moment == M::VelVar) ZeroUndefined(global_, local_);
  return handled;
}

bool VynForce3D::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynAppliedForce::ValidateValuesOfMoment(moment);
  // The choice is stored here so that UpdateForce needn't test the definitions again at every
  // evaluation.
  if (moment == M::VelVar) useLocal_ = ChooseLocal(this, global_, local_, kBoth, kNeither);
  return handled;
}

void VynForce3D::AfterLoad() {
  // The frame must reach the measure before VynForceBase::AfterLoad, which sizes the frame tables
  // from the frame count.
  axes_ = HandFramesTo(framePick_, linear_);
  // The measure made in the constructor accounts for one; a second one means that the model added
  // its own.
  if (GetMemberMeasures().size() > 1) VynErrorInObject_IncompleteCppCodedError(this, kExtraMeasure, 5).Raise();
  VynForceBase::AfterLoad();
}

void VynForce3D::UpdateForce() {
  VynMechObject::UpdateForce();
  // axes_ is a pointer kept from AfterLoad, so the rotation uses the axes stored there at the time
  // of this call. Fin must already be sized, which the base AfterLoad does.
  GlobalVector(GetFin().data(), useLocal_, axes_, global_, local_);
}

VynMoment3D::VynMoment3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  orientation_ = NewOwnMeasure<VynKinRotational>(this, "Orientation");
  // The global rotation vector of the frame, with the global angular
  // velocity as its rate.
  if (auto* type = OwnMember<VynKinRotationalType>(orientation_, "Type"))
    type->GetData()->SetAt(VynKinRotationalType::Table()[VynKinRotational::RotVector], 0);
  // Set here for the freshly built measure and once more in AfterLoad, where the values must hold
  // for the rest of the load.
  SetRateSwitches(orientation_);
  global_ = NewVec3Member({this, "M", M::Optional, M::VelVar, M::Normal});
  local_ = NewVec3Member({this, "Mlocal", M::Optional, M::VelVar, M::Normal});
}

VynMoment3D::~VynMoment3D() = default;

bool VynMoment3D::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynForceBase::OnEvaluationMomentStart(moment);
  if (moment == M::VelVar) ZeroUndefined(global_, local_);
  return handled;
}

bool VynMoment3D::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynAppliedForce::ValidateValuesOfMoment(moment);
  if (moment == M::VelVar) useLocal_ = ChooseLocal(this, global_, local_, kBothMoments, kNeitherMoment);
  return handled;
}

void VynMoment3D::AfterLoad() {
  // Again here: the load's evaluation gives the switches their defaults.
  SetRateSwitches(orientation_);
  // Comes after the switches and before the base set-up, so the measure is complete when its
  // frames are counted and the tables sized.
  axes_ = HandFramesTo(framePick_, orientation_);
  if (GetMemberMeasures().size() > 1) VynErrorInObject_IncompleteCppCodedError(this, kExtraMeasure, 5).Raise();
  VynForceBase::AfterLoad();
}

void VynMoment3D::UpdateForce() {
  VynMechObject::UpdateForce();
  // Fin receives global components even when Mlocal was given, because the measure's coordinates
  // are global.
  GlobalVector(GetFin().data(), useLocal_, axes_, global_, local_);
}
