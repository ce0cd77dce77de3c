// A cone on three force components, linearised at given angles.
#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceConstraint.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValueClasses.h"

// Builds a one-row constraint on three force components, described by a matrix, an offset vector
// and a list of angles. SetDefaultForces fills the force and index arrays from the picked forces
// and Findex when the model leaves them out. UpdateConfig checks the indices and sizes the row's
// storage, and the velocity level then copies the numbers in. The copy relies on that sizing, so
// it does nothing while no rows are built.
VYN_IMPLEMENT_CLASS(VynForceConBasisCone)

namespace {

using M = AMemberAttributes;

// The pick position of entry e: 0, 1, 2 wrapped to the p forces picked.
size_t PickPosition(int32_t entry, size_t picked) {
  // With one force picked, entries 0, 1, 2 give 0, 0, 0; with two they give 0, 1, 0; with three,
  // 0, 1, 2. With none the result is 0, so callers must check for an empty pick themselves.
  size_t s = 0;
  for (int32_t e = 0; e < entry; ++e) s = s + 1 < picked ? s + 1 : 0;
  return s;
}

}  // namespace

VynForceConBasisCone::VynForceConBasisCone(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceConstraint(owner, name, std::move(attributes)) {
  findex_ = NewMember<VynIntArray>({this, "Findex", M::Optional, M::Const});
  const int32_t three[] = {3, -2};
  findex_->GetData()->SetDimensions(three);
  // By default entry e uses component e, which suits a single force with three components.
  for (int32_t e = 0; e < 3; ++e) findex_->GetData()->SetInt(e, e);
  angleSteps_ = NewVectorMember({this, "LinAngleStep", M::Optional, M::Const});
  amat_ = NewMat33Member({this, "Amat", M::Optional, M::VelVar});
  bvec_ = NewVec3Member({this, "bvec", M::Optional, M::VelVar});
  SetEntryCount(3, 3);
  GetForceArr()->AddDependency(findex_);
  // Findex decides whether the row exists and LinAngleStep sets the size of its angle list, so a
  // change in either has to run UpdateConfig again.
  GetUpdConfig()->AddDependency(findex_);
  GetUpdConfig()->AddDependency(angleSteps_);
}

VynForceConBasisCone::~VynForceConBasisCone() = default;

void VynForceConBasisCone::SetDefaultForces() {
  // Each array is tested by itself, so one given in the model is kept while the other is still
  // filled.
  if (!GetForceArr()->IsDefinedInModel()) {
    const std::vector<VynForceBase*> forces = PickForces();
    for (int32_t e = 0; e < 3; ++e) {
      VynForceBase* force = forces.empty() ? nullptr : forces[PickPosition(e, forces.size())];
      GetForceArr()->GetData()->SetAt(TObjectPtrData{force, nullptr}, e);
    }
  }
  if (!GetForceIndexArr()->IsDefinedInModel())
    for (int32_t e = 0; e < 3; ++e) {
      int32_t index = 0;
      findex_->GetData()->GetInt(index, e);
      GetForceIndexArr()->GetData()->SetInt(index, e);
    }
}

void VynForceConBasisCone::UpdateConfig() {
  const size_t picked = PickForces().size();
  for (int32_t e = 0; e < 3; ++e) {
    // In the default filling this entry holds the same force as entry e: with two forces, entry 2
    // looks at entry 0.
    VynForceBase* force = GetForce(static_cast<int32_t>(PickPosition(e, picked)));
    const int32_t dim = force != nullptr ? force->GetDim() : 0;
    int32_t index = 0;
    findex_->GetData()->GetInt(index, e);
    // A missing force has dimension 0, so every index fails here. A force with three components
    // accepts 0, 1 and 2.
    if (index < 0 || index >= dim) {
      AErrorInObject_IntegerValueOutOfRange(findex_, 0, true, false, dim, false, false).Raise();
      SetRowCount(0);
      // The base step still runs, with zero rows, to clear what an earlier configuration left;
      // DropRows comes after it because that step can mark the rows as built.
      VynForceConstraint::UpdateConfig();
      DropRows();
      return;
    }
  }
  SetRowCount(1);
  VynForceConstraint::UpdateConfig();
  if (!RowsBuilt()) return;
  const int32_t n = GetEntryCount();
  // The base step leaves the row's matrix, offset and angles without a size, so they are sized
  // here, ahead of the element writes at the velocity level.
  GetRowMatrix(0)->SetSize(n, n);
  GetRowOffset(0)->SetSize(n, 1);
  GetRowAngles(0)->SetSize(angleSteps_->GetData()->GetNumberOfElements(), 1);
}

bool VynForceConBasisCone::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynForceConstraint::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar) return handled;
  if (!RowsBuilt()) return true;
  const int32_t n = std::min(GetEntryCount(), 3);
  const double* A = amat_->GetData()->GetDoubleData();
  const double* b = bvec_->GetData()->GetDoubleData();
  AMath::LinAlg::MatrixFR<double>& matrix = *GetRowMatrix(0);
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) matrix(r, c) = A[3 * r + c];
  AMath::LinAlg::Vector<double>& offset = *GetRowOffset(0);
  for (int32_t r = 0; r < n; ++r) offset[r] = b[r];
  AMath::LinAlg::Vector<double>& angles = *GetRowAngles(0);
  const double* steps = angleSteps_->GetData()->GetDoubleData();
  // The smaller count keeps the copy inside both the row's angle list and LinAngleStep.
  const int32_t count = std::min(angles.GetRows(), angleSteps_->GetData()->GetNumberOfElements());
  for (int32_t i = 0; i < count; ++i) angles[i] = steps[i];
  return true;
}
