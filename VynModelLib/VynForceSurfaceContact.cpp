// The surface contact force: the vertex-distance contact of two measured
// surfaces turned into a force and a moment on each surface's frame.
#include "VynModelLib/VynForceSurfaceContact.h"

#include <algorithm>
#include <cmath>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurfSTL.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolderPick.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"
#include "VynStd/OperationSettings.h"
#include "mech/ContactPressure.h"
#include "mech/SurfSurfKinVertexDist.h"

// Turns the overlap of two STL surfaces into equal and opposite forces, with their moments, on the
// frames of the two surfaces. AfterLoad takes the first surface member as master and the second as
// slave and hands their frames to four kinematic measures made by the constructor. UpdateForce
// then runs ComputeContact, which sets the current poses on one or two vertex-distance evaluators,
// averages their loads and derives the outputs, and copies four of these into the force vector.
// The evaluators are built on first use, kept between steps and dropped when design variables
// change, because they take the depth window at construction.
VYN_IMPLEMENT_CLASS(VynForceSurfaceContact)

namespace {

using M = AMemberAttributes;

constexpr const char* kDepthWindow = "MinDepth has to be less than MaxDepth.";
// 4^15 triangles an element is the most an int counts.
constexpr int32_t kMaxRefinementLevel = 15;
constexpr const char* kWrongMeasures = "Wrong kinematic measures; measures should not be added to this type of object";
constexpr const char* kMasterNotSTL = "VynSurfSTL expected as master surface for contact calculation";
constexpr const char* kSlaveNotSTL = "VynSurfSTL surface expected as slave surface for contact calculation";

// The pressure of a script function of the depth.
class ParamFunPressure final : public AMech::ContactPressureFunction {
 public:
  // The function is borrowed, not owned: it is a member of the model and has to outlive this
  // adapter.
  explicit ParamFunPressure(VynParamFun* function) : function_(function) {}
  double Evaluate(double depth) const override {
    double out = 0.0;
    function_->Evaluate(&out, depth);
    return out;
  }

 private:
  VynParamFun* function_;
};

// The measure is born with an empty frame slot that HandFrame fills once the surfaces are known.
// Its members are closed to the model and it no longer expects a frame member, since the frame
// arrives by reference.
template <class Measure>
Measure* NewFrameMeasure(VynKinMeasureUsr* contact, const char* name) {
  auto* measure = NewMember<Measure>({contact, name, M::Optional, M::Const, M::Normal});
  SetInitialisationRecursive(*measure, M::Denied);
  measure->AddRefFrame(nullptr);
  measure->GetRefFramesMember()->AddDependency(contact->GetRefFramesMember());
  measure->GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  contact->AddKinMeasure(measure);
  return measure;
}

// A member that is missing or of another class gives null, and the callers then leave that setting
// alone.
template <class T>
T* OwnMember(VynFolder* folder, const char* name) {
  VynObject* member = folder->FindMemberByName(ACollectedStr(name));
  return member != nullptr && member->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(member) : nullptr;
}

// The global rotation vector with the global angular velocity as its rate.
void MakeRotationVector(VynKinRotational* orientation) {
  if (auto* type = OwnMember<VynKinRotationalType>(orientation, "Type"))
    type->GetData()->SetAt(VynKinRotationalType::Table()[VynKinRotational::RotVector], 0);
  // A switch is set only when its state table is not empty, and it then gets the table's second
  // entry.
  for (const char* name : {"AngVelOnOff", "AngVelGlobal"})
    if (auto* on = OwnMember<VynSwitchVar>(orientation, name); on != nullptr && on->GetStates()[0] != nullptr)
      on->GetData()->SetAt(on->GetStates()[1], 0);
  if (auto* ref = OwnMember<VynVar>(orientation, "Ref")) ref->SetAllElements(-1.0);
}

void HandFrame(VynKinMeasureBase* measure, VynRefFrame* frame) {
  // The slot has to exist before the frame can be put at index 0.
  measure->SetRefFrameCount(1);
  AddReferenceMember(frame, measure, false);
  measure->SetRefFrame(frame, 0);
}

double Number(const VynValue* value) { return value->GetData()->GetDoubleData()[0]; }

// out := A·v, A row by row.
void Rotate(const double* A, const double* v, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = A[3 * i] * v[0] + A[3 * i + 1] * v[1] + A[3 * i + 2] * v[2];
}
// out := Aᵀ·v.
void RotateBack(const double* A, const double* v, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = A[i] * v[0] + A[3 + i] * v[1] + A[6 + i] * v[2];
}
void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

VynForceSurfaceContact::VynForceSurfaceContact(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)) {
  viewForceSurface_ = NewMember<VynDrawForceSurface>({this, "viewForceSurface", M::Optional, M::Const, M::Normal});
  VynRefFrame::HideDrawing(viewForceSurface_);
  MarkDefaultDrawing(viewForceSurface_);
  new VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>(this);
  new VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>(this);
  linear0_ = NewFrameMeasure<VynKinLinear>(this, "Linear0");
  orientation0_ = NewFrameMeasure<VynKinRotational>(this, "Orientation0");
  linear1_ = NewFrameMeasure<VynKinLinear>(this, "Linear1");
  orientation1_ = NewFrameMeasure<VynKinRotational>(this, "Orientation1");
  MakeRotationVector(orientation0_);
  MakeRotationVector(orientation1_);
  SetKinMeasureCount(12);
  VynKinMeasureBase* const measures[4] = {linear0_, orientation0_, linear1_, orientation1_};
  // The twelve rows run in threes through the measures: i = 7 is component 1 of linear1_, as 7 / 3
  // = 2 and 7 % 3 = 1. UpdateForce fills its vector in the same order, so a change here needs the
  // same change there.
  for (int32_t i = 0; i < 12; ++i) SetKinMeasure(measures[i / 3], i % 3, i);
  auto out = [this](const char* name) { return NewVec3Member({this, name, M::Denied, M::ForceVar, M::Normal}); };
  fMaster_ = out("Fmaster");
  fSlave_ = out("Fslave");
  mMaster_ = out("Mmaster");
  mSlave_ = out("Mslave");
  mCop_ = out("Mcop");
  cop_ = out("COP");
  contactArea_ = NewVarMember({this, "ContactArea", M::Denied, M::ForceVar, M::Normal});
  maxPenetration_ = NewVarMember({this, "MaxPenetration", M::Denied, M::ForceVar, M::Normal});
  refinementMaster_ = NewIntVarMember({this, "MeshRefinementMaster", M::Optional, M::Const, M::Normal});
  refinementSlave_ = NewIntVarMember({this, "MeshRefinementSlave", M::Optional, M::Const, M::Normal});
  refinementMaster_->GetData()->SetInt(0, 0);
  refinementSlave_->GetData()->SetInt(0, 0);
  pressureModule_ = NewVarMember({this, "PressureModule", M::Obligatory, M::DesignVar, M::Normal});
  pressureModule_->SetAllElements(1000.0);
  minDepth_ = NewVarMember({this, "MinDepth", M::Optional, M::DesignVar, M::Normal});
  minDepth_->SetAllElements(0.0);
  maxDepth_ = NewVarMember({this, "MaxDepth", M::Optional, M::DesignVar, M::Normal});
  maxDepth_->SetAllElements(100000.0);
  singleSided_ = NewSwitchVarMember({this, "SingleSidedOnOff", M::Optional, M::Const, M::Normal});
  SetStateDefault(singleSided_, FindGlobalState("Off"));
  forceView_ = NewSwitchVarMember({this, "ForceViewOnOff", M::Optional, M::Const, M::Normal});
  SetStateDefault(forceView_, FindGlobalState("On"));
  thresholdMaster_ = NewFloatVarMember({this, "ProjectionThresholdMaster", M::Optional, M::Const, M::Normal});
  thresholdSlave_ = NewFloatVarMember({this, "ProjectionThresholdSlave", M::Optional, M::Const, M::Normal});
  thresholdMaster_->SetAllElements(0.0);
  thresholdSlave_->SetAllElements(0.0);
  // Frames and measures are no longer expected as members, because the frames come from the
  // surfaces and the measures from this constructor. What the model gives is two surfaces and at
  // most one pressure function.
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  GetExpectedMembers().Add(VynSurface::RuntimeClass(), 2, 2, 0);
  GetExpectedMembers().Add(VynParamFun::RuntimeClass(), 0, 1, 0);
}

VynForceSurfaceContact::~VynForceSurfaceContact() = default;

bool VynForceSurfaceContact::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynAppliedForce::OnEvaluationMomentStart(moment);
  // ComputeContact returns early when a geometry or a frame is missing. Zeroing at the start of
  // the moment makes UpdateForce then copy zeros and not the forces of an earlier step.
  if (moment == M::VelVar)
    for (VynVec3* v : {fMaster_, fSlave_, mMaster_, mSlave_, cop_}) v->SetAllElements(0.0);
  return handled;
}

bool VynForceSurfaceContact::ValidateValuesOfMoment(TEvaluationMoment moment) {
  VynAppliedForce::ValidateValuesOfMoment(moment);
  if (moment == M::DesignVar) {
    // Checked here too, so that a design study cannot close the window.
    if (!(Number(minDepth_) < Number(maxDepth_)))
      VynErrorInObject_IncompleteCppCodedError(this, kDepthWindow, 5).Raise();
    // The evaluators were built with the old depth window, so they have to go before the next
    // contact is computed. The pressure module needs no such care, as it is read afresh each time.
    DropEvaluators();
  }
  return moment == M::DesignVar || moment == M::VelVar;
}

// The geometry pointers are cleared together with the evaluators built on them, so the next
// ComputeContact fetches the geometry again and builds on that.
void VynForceSurfaceContact::DropEvaluators() {
  masterSide_.reset();
  slaveSide_.reset();
  geometries_[0] = geometries_[1] = nullptr;
}

void VynForceSurfaceContact::CollectDependencies(std::unordered_set<VynObject*>& objects) const {
  VynAppliedForce::CollectDependencies(objects);
  objects.insert(viewForceSurface_);
}

// The order matters: the surfaces give the frames, the frames go to the measures, and only then
// are the measures checked and the base class loaded. The contact's own demands on the surface
// class are tested last.
void VynForceSurfaceContact::AfterLoad() {
  std::vector<VynSurface*> surfaces;
  VynParamFun* function = nullptr;
  for (VynObject* member : GetMembers()) {
    // A surface or function may be given by reference, so the reference is followed to its target
    // before the class is tested. Surfaces keep their member order, which decides master and
    // slave, and of the functions the first one counts.
    VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
    if (object == nullptr) continue;
    if (object->IsKindOf(VynSurface::RuntimeClass())) surfaces.push_back(static_cast<VynSurface*>(object));
    if (!function && object->IsKindOf(VynParamFun::RuntimeClass())) function = dynamic_cast<VynParamFun*>(object);
  }
  for (size_t i = 0; i < surfaces.size(); ++i) {
    // The surface is configured before it is asked for its frame, and the frame before its
    // position and axes are taken below.
    VynConfigFolder::Configure(surfaces[i]);
    VynRefFrame* frame = surfaces[i]->GetRefFrame();
    if (frame) VynConfigFolder::Configure(frame);
    surfaces[i]->CheckOpenSurface();
    surfaces[i]->CheckDegenerateTriangles();
    if (frame) AddParent(frame);
    if (i < 2) {
      surfaces_[i] = surfaces[i];
      if (frame) {
        HandFrame(i == 0 ? static_cast<VynKinMeasureBase*>(linear0_) : linear1_, frame);
        HandFrame(i == 0 ? static_cast<VynKinMeasureBase*>(orientation0_) : orientation1_, frame);
        // Pointers are kept and not copies, so ComputeContact reads the pose through them at each
        // step. The frame has to stay alive as long as this force does.
        framePos_[i] = frame->GetPosition();
        frameAxes_[i] = frame->GetAxes();
      }
    }
  }
  // Written as a negated comparison so that equal depths and a NaN are refused too: the defaults 0
  // and 100000 pass, 0.002 and 0.002 raise.
  if (!(Number(minDepth_) < Number(maxDepth_))) VynErrorInObject_IncompleteCppCodedError(this, kDepthWindow, 5).Raise();
  // Each level of refinement splits every triangle of a contact element in
  // four: past kMaxRefinementLevel the element's triangles cannot be
  // counted, let alone held, and the level is refused before any is made.
  for (VynIntVar* level : {refinementMaster_, refinementSlave_})
    if (level->GetData()->At(0) > kMaxRefinementLevel)
      AErrorInObject_IntegerValueOutOfRange(level, 0, true, true, kMaxRefinementLevel, true, false).Raise();
  const std::vector<VynKinMeasure*> measures = GetMemberMeasures();
  const std::vector<VynKinMeasure*> own = {linear0_, orientation0_, linear1_, orientation1_};
  // The lists are compared in content and in order, so one more measure from the model, or another
  // order of creation in the constructor, stops the load.
  if (measures != own) VynErrorInObject_IncompleteCppCodedError(this, kWrongMeasures, 5).Raise();
  // Again here: the load's evaluation gives the switches their defaults.
  MakeRotationVector(orientation0_);
  MakeRotationVector(orientation1_);
  VynAppliedForce::AfterLoad();
  VynRefFrame::ShowDefaultDrawingOf(this, viewForceSurface_, "VynForceSurfaceOnOff");
  for (VynValue* v : std::initializer_list<VynValue*>{fMaster_, fSlave_, mMaster_, mSlave_, mCop_, cop_, contactArea_,
                                                      maxPenetration_})
    v->AddDependency(GetTimeVariable());
  // Without a function the pointer is null and is passed on as such. The evaluators get only the
  // bare pointer, so this object has to outlive them.
  pressureFunction_.reset(function ? new ParamFunPressure(function) : nullptr);
  // A surface that was never given ends here as well, since its slot is still null.
  if (!surfaces_[0] || !surfaces_[0]->IsKindOf(VynSurfSTL::RuntimeClass()))
    VynErrorInObject_IncompleteCppCodedError(this, kMasterNotSTL, 5).Raise();
  if (!surfaces_[1] || !surfaces_[1]->IsKindOf(VynSurfSTL::RuntimeClass()))
    VynErrorInObject_IncompleteCppCodedError(this, kSlaveNotSTL, 5).Raise();
}

// The depth window and the thresholds are read once, at construction, and a later change reaches
// an evaluator only by building it anew. The first surface is the one the evaluator treats as
// master.
std::unique_ptr<AMech::ASurfSurfKinVertexDist> VynForceSurfaceContact::NewEvaluator(const AMech::Surface& own,
                                                                                    const AMech::Surface& other) const {
  return std::make_unique<AMech::ASurfSurfKinVertexDist>(
      own, other, pressureFunction_.get(), Number(minDepth_), Number(maxDepth_),
      thresholdMaster_->GetData()->GetDoubleData()[0], thresholdSlave_->GetData()->GetDoubleData()[0]);
}

void VynForceSurfaceContact::UpdateForce() {
  // The contact comes first because the vector below is filled from the values it writes. With p =
  // 3 and k = 1, the y moment on the slave lands in fin[10].
  ComputeContact();
  VynMechObject::UpdateForce();
  double* fin = GetFin().data();
  const VynVec3* parts[4] = {fMaster_, mMaster_, fSlave_, mSlave_};
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k) fin[3 * p + k] = parts[p]->GetData()->GetDoubleData()[k];
}

void VynForceSurfaceContact::ComputeContact() {
  // The geometry is fetched on first use and again after DropEvaluators. If either one is missing,
  // both are asked for once more at the next call.
  if (!geometries_[0] || !geometries_[1]) {
    geometries_[0] = surfaces_[0] ? surfaces_[0]->GetGeometry() : nullptr;
    geometries_[1] = surfaces_[1] ? surfaces_[1]->GetGeometry() : nullptr;
  }
  if (!geometries_[0] || !geometries_[1] || !framePos_[0] || !framePos_[1]) return;
  const bool single = singleSided_->IsOn();
  pressure_ = Number(pressureModule_);
  if (!masterSide_) masterSide_ = NewEvaluator(*geometries_[0], *geometries_[1]);
  // The second evaluator swaps the roles of the surfaces. It is not built for single-sided
  // contact, where the master's evaluator alone gives the load.
  if (!slaveSide_ && !single) slaveSide_ = NewEvaluator(*geometries_[1], *geometries_[0]);
  int32_t level = 0;
  // The evaluators outlive a step, so both poses are set again before each computation.
  masterSide_->SetMasterPose(framePos_[0], frameAxes_[0], false);
  masterSide_->SetSlavePose(framePos_[1], frameAxes_[1], false);
  refinementMaster_->GetData()->GetInt(level, 0);
  AMech::ContactLoad load;
  masterSide_->ComputeContactForce(pressure_, level, load, false);
  double depth = masterSide_->GetMaxDepth();
  if (slaveSide_ && !single) {
    slaveSide_->SetMasterPose(framePos_[1], frameAxes_[1], false);
    slaveSide_->SetSlavePose(framePos_[0], frameAxes_[0], false);
    refinementSlave_->GetData()->GetInt(level, 0);
    // Reversed: the load on the contact's master, in its frame.
    AMech::ContactLoad other;
    slaveSide_->ComputeContactForce(pressure_, level, other, true);
    // Both loads are stated for the master in its own frame, so they can be averaged component by
    // component: 40 and 44 give 42. The area is averaged too, but the depth is the larger of the
    // two, because a mean would hide the deepest point.
    for (int k = 0; k < 3; ++k) {
      load.force[k] = 0.5 * other.force[k] + 0.5 * load.force[k];
      load.moment[k] = 0.5 * other.moment[k] + 0.5 * load.moment[k];
      load.centre[k] = 0.5 * other.centre[k] + 0.5 * load.centre[k];
    }
    load.area = (other.area + load.area) * 0.5;
    depth = std::max(depth, slaveSide_->GetMaxDepth());
  }
  const double* A = frameAxes_[0];
  const double* p = framePos_[0];
  double* fMaster = fMaster_->GetData()->GetDoubleData();
  double* fSlave = fSlave_->GetData()->GetDoubleData();
  double* mMaster = mMaster_->GetData()->GetDoubleData();
  double* mSlave = mSlave_->GetData()->GetDoubleData();
  double* mCop = mCop_->GetData()->GetDoubleData();
  double* cop = cop_->GetData()->GetDoubleData();
  Rotate(A, load.force, fMaster);
  // The slave's force is the exact negative of the master's, which keeps the pair in balance
  // whatever the averaging gave.
  for (int k = 0; k < 3; ++k) fSlave[k] = -fMaster[k];
  Rotate(A, load.moment, mMaster);
  double w[3], wxf[3];
  masterSide_->GetSlaveOriginInMaster(w);
  // The slave carries -F and, about the master's origin, -M; moved to the slave's origin w this
  // becomes w × F - M. With F = (0, 0, 10), M = (0, -10, 0) and w = (1, 0, 0) the two terms
  // cancel, as the force then passes through the slave's origin. All of it is in the master's axes
  // until the Rotate.
  Cross(w, load.force, wxf);
  for (int k = 0; k < 3; ++k) wxf[k] -= load.moment[k];
  Rotate(A, wxf, mSlave);
  const double size = std::sqrt(Dot(fMaster, fMaster));
  // Only the part of the moment along the force is kept, since no shift of the force can account
  // for it. A force of (0, 0, 10) with a moment of (3, -10, 2) leaves (0, 0, 2). Without a force
  // there is no direction to project on, so the whole moment stays.
  if (size > 0) {
    const double n[3] = {fMaster[0] / size, fMaster[1] / size, fMaster[2] / size};
    const double along = Dot(n, mMaster);
    for (int k = 0; k < 3; ++k) mCop[k] = along * n[k];
  } else {
    for (int k = 0; k < 3; ++k) mCop[k] = mMaster[k];
  }
  double centre[3];
  const double s = std::sqrt(Dot(load.force, load.force));
  // Below this size the direction of the force means nothing and the divisions would blow up, so
  // the evaluator's centre is used as it is.
  if (s > 1e-15) {
    // The centre of pressure moved onto the force's line of action.
    const double u[3] = {load.force[0] / s, load.force[1] / s, load.force[2] / s};
    double copLocal[3], q[3], x[3];
    // mCop is in global axes, while the load is in the master's, so it is turned back before the
    // two are subtracted.
    RotateBack(A, mCop, copLocal);
    for (int k = 0; k < 3; ++k) q[k] = load.moment[k] - copLocal[k];
    // u × q / s is the point of the line of action nearest the master's origin. For a force of (0,
    // 0, 10) and q = (0, -10, 0) the product is (10, 0, 0), and the division by 10 gives x = (1,
    // 0, 0).
    Cross(u, q, x);
    for (int k = 0; k < 3; ++k) x[k] /= s;
    double offset[3];
    for (int k = 0; k < 3; ++k) offset[k] = load.centre[k] - x[k];
    // The distance along the line comes from the pressure centre: with x = (1, 0, 0), u = (0, 0,
    // 1) and a centre of (1.2, 0, 0.3), t is 0.3 and the result (1, 0, 0.3).
    const double t = Dot(offset, u);
    for (int k = 0; k < 3; ++k) centre[k] = x[k] + t * u[k];
  } else {
    for (int k = 0; k < 3; ++k) centre[k] = load.centre[k];
  }
  // The centre is a point and not a direction, so the master's origin is added after the rotation.
  Rotate(A, centre, cop);
  for (int k = 0; k < 3; ++k) cop[k] += p[k];
  contactArea_->GetData()->GetDoubleData()[0] = load.area;
  maxPenetration_->GetData()->GetDoubleData()[0] = depth;
}

// This and the getters below give null until ComputeContact has built the evaluator. The vectors
// belong to the evaluator, so a pointer to one must not be kept past DropEvaluators.
const std::vector<double>* VynForceSurfaceContact::GetMasterPoints() const {
  return masterSide_ ? &masterSide_->GetGlobalPositions() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetMasterVectors() const {
  return masterSide_ ? &masterSide_->GetGlobalNormals() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetMasterValues() const {
  return masterSide_ ? &masterSide_->GetPressures() : nullptr;
}
// For the slave's side null is also the normal answer in single-sided contact, so a caller has to
// test for it.
const std::vector<double>* VynForceSurfaceContact::GetSlavePoints() const {
  return slaveSide_ ? &slaveSide_->GetGlobalPositions() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetSlaveVectors() const {
  return slaveSide_ ? &slaveSide_->GetGlobalNormals() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetSlaveValues() const {
  return slaveSide_ ? &slaveSide_->GetPressures() : nullptr;
}

// The connectors start at the same points as the pressure arrows, but pair them with directions
// and distances in place of normals and pressures.
const std::vector<double>* VynForceSurfaceContact::GetMasterSlaveConnectorPoints() const {
  return masterSide_ ? &masterSide_->GetGlobalPositions() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetMasterSlaveConnectorVectors() const {
  return masterSide_ ? &masterSide_->GetGlobalDirections() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetMasterSlaveConnectorValues() const {
  return masterSide_ ? &masterSide_->GetDistances() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetSlaveMasterConnectorPoints() const {
  return slaveSide_ ? &slaveSide_->GetGlobalPositions() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetSlaveMasterConnectorVectors() const {
  return slaveSide_ ? &slaveSide_->GetGlobalDirections() : nullptr;
}
const std::vector<double>* VynForceSurfaceContact::GetSlaveMasterConnectorValues() const {
  return slaveSide_ ? &slaveSide_->GetDistances() : nullptr;
}

// The scale is zero until both geometries are there. After that the larger radius counts, times
// the pressure module of the last computation: radii of 0.05 and 0.03 with a module of 1000 give
// 50.
double VynForceSurfaceContact::GetDrawingScale() const {
  if (!geometries_[0] || !geometries_[1]) return 0.0;
  return std::max(geometries_[0]->GetBoundingRadius(), geometries_[1]->GetBoundingRadius()) * pressure_;
}
