// The force-constraint base: the entries (force and component), their
// checks, and the rows the recruitment reads.
#include "VynModelLib/VynForceConstraint.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynForce.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValueClasses.h"

// Holds what the force constraints have in common: a list of entries, each a force and a component
// index, and the rows of numbers built for them. A derived class fixes the number of entries in
// its constructor and sets the row count before calling UpdateConfig here. That call checks the
// entries and allocates empty rows, which the derived class then fills. The getters answer zero or
// null for a row that doesn't exist, so they can be called when nothing was built.
VYN_IMPLEMENT_CLASS(VynForceConstraint)

namespace {

using M = AMemberAttributes;

constexpr const char* kIndexWithoutForces = "'ForceIndexArr' cannot be initialized without 'ForceArr' also being set";
constexpr const char* kIndexTooLarge =
    "All index values in 'ForceIndexArr' must be less than the associated force object's number of force components. "
    "Check 'ForceIndexArr[i]' versus 'nDim' in 'ForceArr[i]' .";

}  // namespace

VynForceConstraint::VynForceConstraint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechObject(owner, name, std::move(attributes)),
      forcePick_(new VynPick<VynForceBase, VynPickOnce_PickPolicy<VynForceBase>>(this)) {
  forceArr_ = NewObjectPtrArrayMember({this, "ForceArr", M::Optional, M::Const});
  forceArr_->AddAllowedClass(VynForceBase::RuntimeClass());
  forceIndexArr_ = NewMember<VynIntArray>({this, "ForceIndexArr", M::Optional, M::Const});
  // A starting expectation only; SetEntryCount replaces it with the derived class's own maximum.
  GetExpectedMembers().Add(VynForceBase::RuntimeClass(), 1, 0, 0);
  forceArr_->SetUpdateFunction(this, &VynForceConstraint::RunSetDefaultForces);
  // SetDefaultForces fills both arrays in one pass, so the index array takes ForceArr as its
  // update source and needs no function of its own.
  forceIndexArr_->AddDependencyAndUpdateSource(forceArr_);
  GetUpdConfig()->AddDependency(forceArr_);
  GetUpdConfig()->AddDependency(forceIndexArr_);
}

VynForceConstraint::~VynForceConstraint() = default;

std::vector<VynForceBase*> VynForceConstraint::PickForces() {
  // Refreshed on each call, so the list follows the current pick. The vector is a copy of plain
  // pointers and owns none of the forces.
  forcePick_->Refresh();
  std::vector<VynForceBase*> forces;
  for (size_t i = 0; i < forcePick_->Size(); ++i) forces.push_back(forcePick_->GetAt(i));
  return forces;
}

void VynForceConstraint::SetEntryCount(int32_t count, uint64_t maximumForces) {
  const int32_t shape[] = {count, -2};
  // Both arrays get the same length because entry k is the pair ForceArr[k] and ForceIndexArr[k].
  forceArr_->GetData()->SetDimensions(shape);
  forceIndexArr_->GetData()->SetDimensions(shape);
  // Removed before adding, so the earlier expectation for this class doesn't stay beside the new
  // one.
  GetExpectedMembers().Remove(VynForceBase::RuntimeClass());
  GetExpectedMembers().Add(VynForceBase::RuntimeClass(), 1, maximumForces, 0);
}

void VynForceConstraint::DoLoad_LookUpDependencies() {
  VynMechObject::DoLoad_LookUpDependencies();
  // With ForceArr given, the forces don't come from the pick, so neither the dependencies nor the
  // check below apply.
  if (forceArr_->IsDefinedInModel()) return;
  // The default entries rest on the picked forces, so the array must wait until their dimensions
  // are known.
  for (VynForceBase* force : PickForces()) forceArr_->AddDependency(force->GetDimValue());
  if (forceIndexArr_->IsDefinedInModel())
    VynErrorInObject_IncompleteCppCodedError(forceIndexArr_, kIndexWithoutForces, 5).Raise();
}

int32_t VynForceConstraint::GetEntryCount() const { return forceArr_->GetData()->GetNumberOfElements(); }

VynForceBase* VynForceConstraint::GetForce(int32_t entry) const {
  // Null stands for an entry out of range, an empty one and an object that isn't a force, so
  // callers need just one test.
  if (entry < 0 || entry >= GetEntryCount()) return nullptr;
  VynObject* object = forceArr_->GetData()->At(entry).object;
  return object != nullptr && object->IsKindOf(VynForceBase::RuntimeClass()) ? static_cast<VynForceBase*>(object)
                                                                             : nullptr;
}

int32_t VynForceConstraint::GetForceIndex(int32_t entry) const {
  // Stays -1 for an entry outside the array; as no component has that number, the range check in
  // CheckEntries refuses it.
  int32_t value = -1;
  if (entry >= 0 && entry < forceIndexArr_->GetData()->GetNumberOfElements())
    forceIndexArr_->GetData()->GetInt(value, entry);
  return value;
}

// Every entry names a force and one of its components. A failed entry is
// reported; when the report returns (a raised throw threshold) the caller
// still builds no rows, so no component outside a force is ever read.
bool VynForceConstraint::CheckEntries() {
  const int32_t n = GetEntryCount();
  // Checked before the loop, which reads one index for each entry.
  if (forceIndexArr_->GetData()->GetNumberOfElements() < n) {
    VynErrorInObject_IncompleteCppCodedError(forceIndexArr_, kIndexTooLarge, 4).Report();
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    VynForceBase* force = GetForce(k);
    const int32_t c = GetForceIndex(k);
    // A missing force counts as having no components, so any index fails the test below. With
    // dimension 3 the indices 0, 1 and 2 pass.
    const int32_t dim = force != nullptr ? force->GetDim() : 0;
    if (c < 0 || c >= dim) {
      VynErrorInObject_IncompleteCppCodedError(forceIndexArr_, kIndexTooLarge, 4).Report();
      const int32_t element[] = {k};
      AErrorInObject_IntegerValueOutOfRange(forceIndexArr_, element, 0, true, false, dim, false, false).Raise();
    }
    // Ties the constraint to each force it refers to, both as a parent and for configuration.
    AddParent(force);
    AddConfigDependency(force);
  }
  return true;
}

void VynForceConstraint::UpdateConfig() {
  VynMechObject::UpdateConfig();
  // Cleared before the check, so a failed check leaves no rows rather than those of the previous
  // configuration. Pointers from GetRowMatrix, GetRowOffset and GetRowAngles end here and must be
  // fetched again.
  built_ = false;
  coefficients_.clear();
  matrices_.clear();
  offsets_.clear();
  angles_.clear();
  constants_ = AMath::LinAlg::Vector<double>();
  if (!CheckEntries()) return;
  const size_t rows = static_cast<size_t>(std::max(rowCount_, 0));
  const int32_t n = GetEntryCount();
  // Two rows over three entries give two coefficient vectors of length 3, all zero, and a constant
  // vector of length 2.
  coefficients_.assign(rows, AMath::LinAlg::Vector<double>(n, 0.0));
  constants_ = AMath::LinAlg::Vector<double>(static_cast<int>(rows), 0.0);
  // Made without a size: only some constraints use them, and those size them after this call.
  matrices_.resize(rows);
  offsets_.resize(rows);
  angles_.resize(rows);
  // Set last, when all the row containers agree in length.
  built_ = true;
}

void VynForceConstraint::SetCoefficient(int32_t row, double value) {
  AMath::LinAlg::Vector<double>& c = coefficients_[static_cast<size_t>(row)];
  // Gives every entry of the row the same coefficient. The row must already exist, since the index
  // isn't checked here.
  for (int32_t k = 0; k < GetEntryCount(); ++k) c[k] = value;
}

double VynForceConstraint::GetCoefficient(int32_t row, int32_t column) const {
  // A missing row reads as 0.0, but the column is used as it is and must be below GetEntryCount.
  return HasRow(row) ? coefficients_[static_cast<size_t>(row)][column] : 0.0;
}

double VynForceConstraint::GetConstant(int32_t row) const { return HasRow(row) ? constants_[row] : 0.0; }

AMath::LinAlg::MatrixFR<double>* VynForceConstraint::GetRowMatrix(int32_t row) {
  // Points into storage owned by this object, so the caller must not delete it or keep it past the
  // next UpdateConfig.
  return HasRow(row) ? &matrices_[static_cast<size_t>(row)] : nullptr;
}

AMath::LinAlg::Vector<double>* VynForceConstraint::GetRowOffset(int32_t row) {
  return HasRow(row) ? &offsets_[static_cast<size_t>(row)] : nullptr;
}

AMath::LinAlg::Vector<double>* VynForceConstraint::GetRowAngles(int32_t row) {
  return HasRow(row) ? &angles_[static_cast<size_t>(row)] : nullptr;
}
