// Reaction forces: their Type and the solved values in Fout.
#include "VynModelLib/VynReacForce.h"

#include <algorithm>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynReacForce)

namespace {

using M = AMemberAttributes;

constexpr const char* kForceDep = "Reactions associated with kinematic constraints set to 'ForceDep' must be 'Off'";

VynEnumState* StateOf(int32_t value) {
  // Matches on the state's value, not its position, since the values have gaps (1 is followed by
  // 5). An unknown value gives null.
  for (VynEnumState* const* state = VynReacForceType::Table(); *state != nullptr; ++state)
    if ((*state)->GetValue() == value) return *state;
  return nullptr;
}

}  // namespace

VynReacForce::VynReacForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceBase(owner, name, std::move(attributes)) {
  type_ = NewMember<VynReacForceType>({this, "Type", M::Optional, M::Const, M::Normal});
  // One state per coordinate, of a length the model chooses.
  const int32_t open[] = {-1, -2};
  type_->GetData()->SetDimensions(open);
}

VynReacForce::~VynReacForce() = default;

bool VynReacForce::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // solvedAt_ holds the evaluation counter at the last WriteSolved, so equality means Fout was
  // solved in this very evaluation; in all other cases the base class handles the moment.
  if (moment != M::OutputVar || solvedAt_ != VynMechObject::EvaluationCounter)
    return VynForceBase::OnEvaluationMomentStart(moment);
  // The solve of this step wrote Fout: zeroing it here would lose them.
  return true;
}

void VynReacForce::AfterLoad() {
  VynForceBase::AfterLoad();
  if (type_->IsDefinedInModel()) {
    if (type_->GetData()->GetNumberOfElements() != dim_) {
      const std::string text =
          "Number of elements in type specification must match number of elements in force vector (num. elem = " +
          std::to_string(dim_) + ")";
      VynErrorInObject_IncompleteCppCodedError(type_, text.c_str(), 5).Raise();
    }
  } else {
    // Without a Type from the model, every coordinate gets the default state, which the owning
    // constraint must therefore choose before this runs.
    const int32_t shape[] = {dim_, -2};
    type_->GetData()->SetDimensions(shape);
    for (int32_t i = 0; i < dim_; ++i) type_->GetData()->SetAt(StateOf(defaultState_), i);
  }
  // Flags set by the constraint survive only if their count equals dim_. Otherwise they are
  // cleared to that size, which keeps the indexing below and in WriteSolved in range.
  if (owningConstraint_ == nullptr || forceDep_.size() != static_cast<size_t>(dim_)) ResetForceDependent(dim_);
  // This also covers a Type filled from the default: a flagged coordinate with default state On
  // raises the error.
  for (int32_t i = 0; i < dim_; ++i)
    if (forceDep_[static_cast<size_t>(i)] && GetType(i) != Off)
      VynErrorInObject_IncompleteCppCodedError(type_, kForceDep, 5).Raise();
}

int32_t VynReacForce::GetType(int32_t i) const { return type_->GetStateValue(i); }

void VynReacForce::WriteSolved(std::span<const double> values) {
  std::span<double> fout = GetFout();
  for (size_t i = 0; i < fout.size(); ++i) {
    // Solved values 5, -2, 7 with types On, Off, On store 5, 0, 7. Coordinates past the end of
    // values get 0 too. The sign limits of NonPositive and NonNegative are not applied here.
    const bool carries = i < values.size() && GetType(static_cast<int32_t>(i)) != Off && !forceDep_[i];
    fout[i] = carries ? values[i] : 0.0;
  }
  solvedAt_ = VynMechObject::EvaluationCounter;
}
