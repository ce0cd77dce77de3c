// The calibration study's members and defaults, the length callbacks that
// the kinematic analysis records, the writing of calibrated values and the
// three operations. The calibrations themselves are in
// CalibrationOperations.cpp.
#include "VynModelLib/CalibrationStudy.h"

#include <limits>

#include "VynModelLib/DesignVariables.h"
#include "VynModelLib/StudyDataMessages.h"
#include "VynModelLib/VynLigament.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynMechStudy.h"
#include "VynModelLib/VynMuscle.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DataFileBase.h"

// Builds the calibration study with its muscle and ligament lists, ratios and length vectors, and
// runs its three operations. Each operation has the study's kinematic analysis as its
// pre-operation; during that analysis the update functions fill Lmt and Llig from the listed
// objects. DoAnalysis then hands over to the study's matching calibration and re-evaluates the
// design variables. Position i in a list and in its length vector stands for the same object, so
// the lists are filled at Const, before the vectors are sized from them at DesignVar.
// SetCalibratedValue is the way by which new lengths reach the model.
VYN_IMPLEMENT_CLASS(OsmiraCalibrationStudy)
VYN_IMPLEMENT_CLASS(OsmiraMusFibAndTenLenCalOpr)
VYN_IMPLEMENT_CLASS(OsmiraMusTenLenCalOpr)
VYN_IMPLEMENT_CLASS(OsmiraLigamentLenCalOpr)

namespace {

using M = AMemberAttributes;

constexpr const char* kDeprecatedNote =
    "OsmiraCalibrationStudy has been redesigned for Osmira 4.0. This member is deprecated and initialization has no "
    "effect. Notice that VynMechStudy1 temporarily implements deprecated features of old OsmiraCalibrationStudy. "
    "Notice also that VynMechStudy1 is deprecated and will be removed in a future version.";
constexpr const char* kValueError = "Calibration value error.";
constexpr double kDefaultRmin = 0.5;
constexpr double kDefaultRmax = 1.2;
// A shape is closed by -2, as in SetVector, where it follows the length. With no length before it,
// the data holds one element, addressed at index 0.
const int32_t kScalar[] = {-2};

// Models that still set the member keep loading, since it is Optional. Its pointer is not kept, so
// nothing in the study reads the value.
void DeprecatedVar(VynFolder* owner, const char* name) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::Const, M::Normal});
  member->GetMemberAttributes().SetAppearance(M::Deprecated, kDeprecatedNote);
}

// Denied, unlike the deprecated variables: a model cannot initialise the folder itself. The note
// is applied recursively, so that it also shows on the folder's own members.
template <class T>
void DeprecatedFolder(VynFolder* owner, const char* name) {
  auto* member = NewMember<T>({owner, name, M::Denied, M::Const, M::Normal});
  SetAppearanceRecursive(*member, kDeprecatedNote);
}

// A list of object pointers to every object of a class below the study.
void FillWithClass(VynFolder* study, VynObjectPtrArray* list, const VynRuntimeClass* wanted) {
  AClassCollector collector;
  CollectObjectsOfClassInTree(study, wanted, collector);
  // The list is resized before its elements are fetched, because a pointer taken earlier need not
  // match the new size. If the tree holds no object of the class, the list gets length 0 and the
  // loop writes nothing.
  AData* data = list->GetData();
  const int32_t shape[] = {static_cast<int32_t>(collector.result.size()), -2};
  data->SetDimensions(shape);
  auto* elements = static_cast<TObjectPtrData*>(data->GetElements());
  for (size_t i = 0; i < collector.result.size(); ++i) elements[i] = {collector.result[i], nullptr};
}

void SetVector(VynVector* vector, int32_t n, double value) {
  const int32_t shape[] = {n, -2};
  vector->GetData()->SetDimensions(shape);
  for (int32_t i = 0; i < n; ++i) vector->GetData()->SetDouble(value, i);
}

// Zeroes the vector only when its length changes. With n = 3, a vector of three elements keeps its
// values, while one of two elements becomes three zeros.
void Resize(VynVector* vector, int32_t n) {
  if (vector->GetData()->GetNumberOfElements() != n) SetVector(vector, n, 0.0);
}

// Keeps the positions of the list: an entry that is empty or of another class becomes null instead
// of being dropped. A list of muscle, nothing, muscle gives three pointers with a null in the
// middle, so index i still fits Lmt and the ratios. Callers must expect nulls.
template <class T>
std::vector<T*> ObjectsOf(VynObjectPtrArray* list) {
  const AData* data = list->GetData();
  const int32_t n = data->GetNumberOfElements();
  const auto* elements = static_cast<const TObjectPtrData*>(data->GetElements());
  std::vector<T*> out(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) {
    VynObject* object = elements[i].object;
    if (object != nullptr && object->IsKindOf(T::RuntimeClass())) out[i] = static_cast<T*>(object);
  }
  return out;
}

// Gives null for a missing study or one of another class. The operations then skip the calibration
// but still go through both progress steps and the design update.
OsmiraCalibrationStudy* CalibrationStudyOf(VynMechStudyBase* study) {
  return study != nullptr && study->IsKindOf(OsmiraCalibrationStudy::RuntimeClass())
             ? static_cast<OsmiraCalibrationStudy*>(study)
             : nullptr;
}

}  // namespace

// ---- OsmiraCalibrationStudy ----

OsmiraCalibrationStudy::OsmiraCalibrationStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinStudy(owner, name, std::move(attributes)), scalar_(std::make_unique<AFloatData>()) {
  scalar_->SetDimensions(kScalar);
  fiberAndTendon_ =
      NewMember<OsmiraMusFibAndTenLenCalOpr>({this, "FiberAndTendonLengthAdjustment", M::Denied, M::Const, M::Normal});
  tendon_ = NewMember<OsmiraMusTenLenCalOpr>({this, "TendonLengthAdjustment", M::Denied, M::Const, M::Normal});
  ligament_ = NewMember<OsmiraLigamentLenCalOpr>({this, "LigamentLengthAdjustment", M::Denied, M::Const, M::Normal});
  muscleArr_ = NewObjectPtrArrayMember({this, "MuscleArr", M::Optional, M::Const});
  muscleArr_->AddAllowedClass(VynMuscle::RuntimeClass());
  ligamentArr_ = NewObjectPtrArrayMember({this, "LigamentArr", M::Optional, M::Const});
  ligamentArr_->AddAllowedClass(VynLigament::RuntimeClass());
  rmin_ = NewVectorMember({this, "RminMuscleFiber", M::Optional, M::DesignVar});
  rmax_ = NewVectorMember({this, "RmaxMuscleFiber", M::Optional, M::DesignVar});
  // Lmt and Llig are results: Denied keeps the model from initialising them, and their update
  // functions, set below, supply the values.
  lmt_ = NewVectorMember({this, "Lmt", M::Denied, M::RuntimeVar});
  llig_ = NewVectorMember({this, "Llig", M::Denied, M::RuntimeVar});
  DeprecatedVar(this, "KinematicTol");
  DeprecatedVar(this, "KinematicMaxIteration");
  DeprecatedVar(this, "KinematicRelax");
  DeprecatedFolder<VynMechStudyModelInfo>(this, "ModelInformation");
  DeprecatedFolder<VynMechOprDeprecated>(this, "SetInitialConditions");
  DeprecatedFolder<VynMechOprDeprecated>(this, "KinematicAnalysis");
  DeprecatedFolder<VynMechOprDeprecated>(this, "InverseDynamicAnalysis");
  // Supplies the DesignVar moment that SetCalibratedValue gives to values without one, and stands
  // as the dependent side in its link error.
  internalDependency_ = NewMember<VynVarRef>({this, "Internal_dependency", M::Denied, M::DesignVar, M::System});
  // The calibration takes its lengths from the motion alone.
  if (VynObject* gravity = FindMemberByName(ACollectedStr("Gravity")))
    gravity->GetMemberAttributes().SetInitialisation(M::Denied);
  // The cast on the first element gives the braced list a single element type; without it the
  // differing pointer types would not compile. Each operation gets a reference to the same
  // kinematic analysis, so the lengths are recorded anew before every calibration.
  for (VynMechOpr* operation : {static_cast<VynMechOpr*>(fiberAndTendon_), tendon_, ligament_})
    AddReferenceMember(GetKinematics(), operation->GetPreOperation(), false);
  lmt_->SetUpdateFunction(this, &OsmiraCalibrationStudy::UpdateLmt);
  // The update functions read the objects' positions directly, which no dependency expresses. Time
  // is therefore registered by hand, here and for Llig, to tie the lengths to the current step.
  lmt_->AddDependency(GetTime());
  llig_->SetUpdateFunction(this, &OsmiraCalibrationStudy::UpdateLlig);
  llig_->AddDependency(GetTime());
}

OsmiraCalibrationStudy::~OsmiraCalibrationStudy() = default;

bool OsmiraCalibrationStudy::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // The base handles the moment first, and its result is returned unchanged. The default ratios
  // rely on the lists from the earlier Const moment, because they take their lengths from them.
  const bool result = VynKinStudy::OnEvaluationMomentStart(moment);
  if (moment == M::Const) FillDefaultLists();
  if (moment == M::DesignVar) FillDefaultRatios();
  return result;
}

void OsmiraCalibrationStudy::CollectObjects(const std::vector<VynMechObject*>& candidates,
                                            const std::vector<VynSeg*>& segments) {
  for (VynMuscle* muscle : GetMuscles()) VisitObject(muscle, segments, true);
  for (VynLigament* ligament : GetLigaments()) VisitObject(ligament, segments, true);
  VynKinStudy::CollectObjects(candidates, segments);
}

// A list given in the model is left as it is, which is how a user limits the calibration to some
// objects or names objects outside the study.
void OsmiraCalibrationStudy::FillDefaultLists() {
  if (!muscleArr_->IsDefinedInModel()) FillWithClass(this, muscleArr_, VynMuscle::RuntimeClass());
  if (!ligamentArr_->IsDefinedInModel()) FillWithClass(this, ligamentArr_, VynLigament::RuntimeClass());
}

// With three muscles and two ligaments and nothing given in the model, RminMuscleFiber becomes
// 0.5, 0.5, 0.5 and RmaxMuscleFiber 1.2, 1.2, 1.2, while Lmt gets three elements and Llig two.
// Ratios given in the model keep their own length and values.
void OsmiraCalibrationStudy::FillDefaultRatios() {
  const int32_t m = muscleArr_->GetData()->GetNumberOfElements();
  const int32_t k = ligamentArr_->GetData()->GetNumberOfElements();
  if (!rmin_->IsDefinedInModel()) SetVector(rmin_, m, kDefaultRmin);
  if (!rmax_->IsDefinedInModel()) SetVector(rmax_, m, kDefaultRmax);
  Resize(lmt_, m);
  Resize(llig_, k);
}

std::vector<VynMuscle*> OsmiraCalibrationStudy::GetMuscles() const { return ObjectsOf<VynMuscle>(muscleArr_); }

std::vector<VynLigament*> OsmiraCalibrationStudy::GetLigaments() const { return ObjectsOf<VynLigament>(ligamentArr_); }

// The muscles and ligaments bring themselves to the current positions on
// demand; an entry naming nothing records NaN, which no calibration uses.
void OsmiraCalibrationStudy::UpdateLmt() {
  const auto* elements = static_cast<const TObjectPtrData*>(muscleArr_->GetData()->GetElements());
  // The smaller of the two lengths bounds the loop, so that neither the list nor the output is
  // overrun if they differ in size.
  const int32_t n = std::min(muscleArr_->GetData()->GetNumberOfElements(), lmt_->GetData()->GetNumberOfElements());
  double* out = lmt_->GetData()->GetDoubleData();
  for (int32_t i = 0; i < n; ++i) {
    VynObject* object = elements[i].object;
    // NaN is written before the checks, so that skipping an entry cannot leave the length of an
    // earlier step in its place.
    out[i] = std::numeric_limits<double>::quiet_NaN();
    if (object == nullptr || !object->IsKindOf(VynMuscle::RuntimeClass())) continue;
    auto* muscle = static_cast<VynMuscle*>(object);
    // The position update has to come before the state is read; otherwise lmt could still belong
    // to an earlier position.
    muscle->UpdatePos();
    out[i] = muscle->GetState().lmt;
  }
}

void OsmiraCalibrationStudy::UpdateLlig() {
  const auto* elements = static_cast<const TObjectPtrData*>(ligamentArr_->GetData()->GetElements());
  const int32_t n = std::min(ligamentArr_->GetData()->GetNumberOfElements(), llig_->GetData()->GetNumberOfElements());
  double* out = llig_->GetData()->GetDoubleData();
  for (int32_t i = 0; i < n; ++i) {
    VynObject* object = elements[i].object;
    out[i] = std::numeric_limits<double>::quiet_NaN();
    if (object == nullptr || !object->IsKindOf(VynLigament::RuntimeClass())) continue;
    auto* ligament = static_cast<VynLigament*>(object);
    ligament->UpdatePos();
    // GetPos receives the address of a single element, so only a ligament of dimension 1 may write
    // there. With any other dimension the element stays NaN.
    if (ligament->GetDim() == 1) ligament->GetPos(&out[i]);
  }
}

void OsmiraCalibrationStudy::SetCalibratedValue(VynValue* value, double x) {
  if (value->CanSetValue()) {
    // The one-element buffer is reused for every write and holds x only until SetValue has taken
    // it, so calls must not overlap.
    scalar_->SetDouble(x, 0);
    value->SetValue(scalar_.get(), true);
    return;
  }
  AMemberAttributes& attributes = value->GetMemberAttributes();
  // Reached only when the value refuses to be set. If its evaluation moment is still undefined, it
  // takes that of internalDependency_ before the error names both.
  if (attributes.GetEvalMoment() == M::NotDefinedDemand)
    attributes.SetEvalMoment(internalDependency_->GetMemberAttributes().GetEvalMoment());
  AErrorInDesignStudy_WrongVarLink(internalDependency_, value, kValueError, nullptr, 5).Report();
}

// ---- The operations ----

OsmiraMusFibAndTenLenCalOpr::OsmiraMusFibAndTenLenCalOpr(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes)
    : VynMechOpr(owner, name, std::move(attributes)) {
  atMaxForce_ = NewMember<VynSwitchVar>({this, "CalibrateTendonAtMaxForceOnOff", M::Optional, M::DesignVar, M::Normal});
  atMaxForce_->GetData()->SetDimensions(kScalar);
  if (atMaxForce_->GetStates()[0] != nullptr) atMaxForce_->GetData()->SetAt(atMaxForce_->GetStates()[1], 0);
}

OsmiraMusFibAndTenLenCalOpr::~OsmiraMusFibAndTenLenCalOpr() = default;

bool OsmiraMusFibAndTenLenCalOpr::CalibratesTendonAtMaxForce() const { return atMaxForce_->IsOn(); }

// The kinematic analysis is not started here: it has already run as the pre-operation, and the
// calibration reads what it recorded. The two BeginStep and EndStep pairs match the count of 2
// from GetStepCount, so a further step means changing both.
void OsmiraMusFibAndTenLenCalOpr::DoAnalysis(Control* control) {
  BeginStep(control, "Muscle Fiber and Tendon Length Adjustment");
  if (OsmiraCalibrationStudy* study = CalibrationStudyOf(GetStudy())) study->CalibrateMuscleFiberAndTendon(this);
  EndStep(control, "Muscle Fiber and Tendon Length Adjustment finished.", true);
  BeginStep(control, nullptr);
  // Comes after the calibration, so that quantities computed from the new fibre and tendon lengths
  // are brought up to date.
  UpdateDesignVariables();
  EndStep(control, "Design variables of the calibration model have been updated.", true);
}

OsmiraMusTenLenCalOpr::~OsmiraMusTenLenCalOpr() = default;

// Follows the same two steps as the fibre and tendon operation. It has no switch of its own, so
// the study receives it as a plain VynMechOpr.
void OsmiraMusTenLenCalOpr::DoAnalysis(Control* control) {
  BeginStep(control, "Muscle Tendon Length Adjustment");
  if (OsmiraCalibrationStudy* study = CalibrationStudyOf(GetStudy())) study->CalibrateMuscleTendon(this);
  EndStep(control, "Tendon Length Adjustment finished.", true);
  BeginStep(control, nullptr);
  UpdateDesignVariables();
  EndStep(control, "Design variables of the calibration model have been updated.", true);
}

OsmiraLigamentLenCalOpr::~OsmiraLigamentLenCalOpr() = default;

// Works from Llig instead of Lmt, but in the same order: calibrate first, then update the design
// variables that may depend on the new ligament lengths.
void OsmiraLigamentLenCalOpr::DoAnalysis(Control* control) {
  BeginStep(control, "Ligament Length Adjustment");
  if (OsmiraCalibrationStudy* study = CalibrationStudyOf(GetStudy())) study->CalibrateLigaments(this);
  EndStep(control, "Ligament Length Adjustment finished.", true);
  BeginStep(control, nullptr);
  UpdateDesignVariables();
  EndStep(control, "Design variables of the calibration model have been updated.", true);
}
