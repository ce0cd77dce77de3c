/*
 * Builds a working mechanical study in code over the objects below a given root, and gives tests
 * writes to its settings and readings of its segments and constraints. The constructor does the
 * whole set-up in one pass: settings and time array first, then collection, system set-up and
 * claiming. Settings are looked up by member name and written straight into their data. The
 * destructor hands back the claims the constructor made.
 */
#include "tests/VynModelLib/support/MechTestStudy.h"

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynValueClasses.h"

namespace mechtest {

namespace {

AMemberAttributes StudyAttributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

VynObject* Member(VynFolder* folder, const char* name) { return folder->FindMemberByName(ACollectedStr::Get(name)); }

}  // namespace

MechTestStudy::MechTestStudy(VynFolder* root)
    : VynMechStudyBase(nullptr, ACollectedStr::Get("TestStudy"), StudyAttributes()) {
  SetRuntimeClass(VynMechStudyBase::RuntimeClass());
  SetGravity({0.0, 0.0, -9.81});
  // The default time array (101 steps over [0, 1]), as the load would give.
  OnEvaluationMomentStart(AMemberAttributes::DesignVar);
  UpdateTimeArray();
  std::vector<VynMechObject*> candidates;
  std::vector<VynSeg*> segments;
  for (VynObject* object : CollectObjectsOfClass(root, VynMechObject::RuntimeClass())) {
    candidates.push_back(static_cast<VynMechObject*>(object));
    // A segment goes into both lists: candidates holds every mechanical object, segments the
    // subset the study treats as bodies.
    if (object->IsKindOf(VynSeg::RuntimeClass())) segments.push_back(static_cast<VynSeg*>(object));
  }
  ClearObjectLists();
  CollectObjects(candidates, segments);
  SetUpSystem();
  ClaimObjects();
}

MechTestStudy::~MechTestStudy() {
  // An object that another owner has claimed since keeps that owner.
  for (VynMechObject* object : GetAllObjects())
    if (object->GetOwningStudy() == this) object->SetOwningStudy(nullptr);
}

void MechTestStudy::SetGravity(const std::array<double, 3>& gravity) {
  double* g = static_cast<VynVec3*>(Member(this, "Gravity"))->GetData()->GetDoubleData();
  for (int i = 0; i < 3; ++i) g[i] = gravity[i];
}

void MechTestStudy::SetReferenceFrame(const VynRefFrame* frame) {
  auto* settings = static_cast<VynFolder*>(Member(this, "ReferenceFrame"));
  auto* inertialRef = static_cast<VynObjectPtrVar*>(Member(settings, "InertialRef"));
  TObjectPtrData element;
  // The const is cast away to fit the element's pointer field; a null frame stores a null object.
  element.object = const_cast<VynRefFrame*>(frame);
  inertialRef->GetData()->SetAt(element, 0);
}

void MechTestStudy::ResetToLoadTimePositions(double tStart) {
  static_cast<VynVar*>(Member(this, "tStart"))->GetData()->GetDoubleData()[0] = tStart;
  // The array is rebuilt from the tStart just written, and before the base class's reset runs.
  UpdateTimeArray();
  VynMechStudyBase::ResetToLoadTimePositions();
}

void MechTestStudy::GetSegmentConstraintRows(double* values, double* jacobian, int columns) const {
  const auto& segs = GetSegments();
  for (size_t k = 0; k < segs.size(); ++k) {
    // Row k starts at k * columns and its segment's block at 7 * k: with 14 columns, segment 1
    // starts at element 21. So columns must be at least 7 times the segment count.
    segs[k]->GetConstraintValues(values + k);
    segs[k]->GetConstraintJacobian(jacobian + k * columns + 7 * k);
  }
}

MechTestStudy::AConstraintRead MechTestStudy::ReadConstraint(const VynKinEq& constraint) {
  AConstraintRead read;
  read.organised = constraint.GetOrganisedCount();
  const double* weights = constraint.GetWeightPos();
  for (int32_t i = 0; i < read.organised; ++i) {
    read.types.push_back(constraint.GetCTypeValue(i));
    // The 0.0 keeps both lists the same length, so index i names the same component in each.
    read.weights.push_back(read.types.back() == VynKinEq::SoftValue ? weights[i] : 0.0);
  }
  return read;
}

std::vector<std::pair<VynKinEq*, int32_t>> MechTestStudy::GetForceDepComponents() const {
  std::vector<std::pair<VynKinEq*, int32_t>> held;
  for (VynKinEq* constraint : GetKinConstraints())
    for (int32_t i = 0; i < constraint->GetDim(); ++i)
      if (constraint->IsForceDependent(i)) held.emplace_back(constraint, i);
  return held;
}

}  // namespace mechtest
