// Kinematic constraints: constraint types, weights and the force-dependent
// correction of the positions.
#include "VynModelLib/VynKinEq.h"

#include <algorithm>
#include <string>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynReacForce.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"

// Turns organised measure components into constraints by giving each a type, a weight with two
// time derivatives and, for force-dependent kinematics, an offset. AfterLoad sizes all this
// per-component data to nDim, so it has to run before the updates and accessors. SetTime
// recomputes the weights from the weight functions, and UpdatePos subtracts the offsets and
// records which components are held. Those recorded flags are shared state: GetMeasuredPos and the
// drivers' velocity and acceleration updates read them, so they reflect the latest position
// update.
VYN_IMPLEMENT_CLASS(VynKinEq)

namespace {

using M = AMemberAttributes;

constexpr const char* kNotVector = "Kinematic weight functions must return vectors";
constexpr const char* kWrongSum =
    "The kinematic weight function(s) must (all together) return one weight for each kinematic constraint";

// The allowed states of the constraint type, in list order.
VynEnumState* HardState() { return VynKinEqType::AllowedStates()[0]; }
VynEnumState* ForceDepState() { return VynKinEqType::AllowedStates()[2]; }

// Makes the value a vector of the given length; -2 ends the list of extents.
void SetLength(VynValue* value, int32_t length) {
  const int32_t dims[] = {length, -2};
  value->GetData()->SetDimensions(dims);
}

// The weight function of an entry, or none for an empty entry or another
// class.
VynParamFun* FunctionAt(const VynObjectPtrArray* functions, int32_t i) {
  // Both the check and the evaluation skip entries for which this gives null, so they agree on
  // which weights belong to which function.
  VynObject* object = functions->GetData()->At(i).object;
  return object != nullptr && object->IsKindOf(VynParamFun::RuntimeClass()) ? static_cast<VynParamFun*>(object)
                                                                            : nullptr;
}

// A scalar output counts as one value.
int32_t FirstExtent(const VynParamFun* function) {
  const std::vector<int32_t>& shape = function->GetOutputShape();
  return shape.empty() ? 1 : shape[0];
}

}  // namespace

VynKinEq::VynKinEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureOrg(owner, name, std::move(attributes)) {
  cType_ = NewMember<VynKinEqType>({this, "CType", M::Optional, M::Const, M::Normal});
  // One state per component, as many as the model gives.
  const int32_t open[] = {-1, -2};
  cType_->GetData()->SetDimensions(open);
  weightFun_ = NewMember<VynObjectPtrArray>({this, "WeightFun", M::Optional, M::Const, M::Normal});
  weightFun_->AddAllowedClass(VynParamFun::RuntimeClass());
  reaction_ = NewMember<VynReacForce>({this, "Reaction", M::Denied, M::Const, M::Normal});
  weightPos_ = NewMember<VynVector>({this, "WeightPos", M::Denied, M::TimeVar, M::Normal});
  weightVel_ = NewMember<VynVector>({this, "WeightVel", M::Denied, M::TimeVar, M::Normal});
  weightAcc_ = NewMember<VynVector>({this, "WeightAcc", M::Denied, M::TimeVar, M::Normal});
  // The weights are functions of time, so they are declared dependent on the time variable.
  for (VynVector* weight : {weightPos_, weightVel_, weightAcc_}) weight->AddDependency(GetTimeVariable());
}

VynKinEq::~VynKinEq() = default;

bool VynKinEq::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynKinMeasureOrg::ValidateValuesOfMoment(moment);
  if (moment == M::DesignVar && weightFun_->IsDefinedInModel()) CheckWeightFunctions();
  return result;
}

// Adds up the first extents and compares the sum with nDim. With nDim 4, a vector of 3 and a
// scalar fit (3 + 1), while two vectors of 3 give 6 and are reported. A matrix is reported on its
// own account and still counts with its first extent.
void VynKinEq::CheckWeightFunctions() {
  int32_t sum = 0;
  const int32_t count = weightFun_->GetData()->GetNumberOfElements();
  for (int32_t i = 0; i < count; ++i) {
    VynParamFun* function = FunctionAt(weightFun_, i);
    if (function == nullptr) continue;
    function->EnsureConfigured();
    sum += FirstExtent(function);
    const std::vector<int32_t>& shape = function->GetOutputShape();
    if (shape.size() > 1) {
      std::vector<int32_t> extents(shape);
      extents.push_back(-2);
      AErrorMechSystem_WrongNumberOfDriverCoord(function, this, extents.data(), kNotVector).Report();
    }
  }
  if (sum != dim_) {
    const int32_t extents[] = {sum, -2};
    AErrorMechSystem_WrongNumberOfDriverCoord(weightFun_, this, extents, kWrongSum).Report();
  }
}

void VynKinEq::AfterLoad() {
  VynKinMeasureOrg::AfterLoad();
  if (cType_->IsDefinedInModel()) {
    // A CType from the model needs one state per component; a single state is not spread over the
    // others.
    if (cType_->GetData()->GetNumberOfElements() != dim_) {
      const std::string text =
          "Number of elements in CType specification must match number of elements in Pos vector (num. elem = " +
          std::to_string(dim_) + ")";
      VynErrorInObject_IncompleteCppCodedError(cType_, text.c_str(), 5).Raise();
    }
  } else {
    SetLength(cType_, dim_);
    // Derived classes must have set their default before this point, as the motion and the marker
    // do.
    VynEnumState* state = defaultType_ != nullptr ? defaultType_ : HardState();
    for (int32_t i = 0; i < dim_; ++i) cType_->GetData()->SetAt(state, i);
  }
  organisedCount_ = GetKinMeasureArr()->GetData()->GetNumberOfElements();
  forceDep_.assign(static_cast<size_t>(dim_), 0);
  offsets_.assign(static_cast<size_t>(dim_), 0.0);
  for (VynVector* weight : {weightPos_, weightVel_, weightAcc_}) {
    SetLength(weight, dim_);
    double* values = weight->GetData()->GetDoubleData();
    // Without weight functions these values stay: a constant weight of 1, whose time derivatives
    // are 0.
    std::fill(values, values + dim_, weight == weightPos_ ? 1.0 : 0.0);
  }
  reaction_->SetOwningConstraint(this);
  // The flags are cleared and sized first, then set from CType, which must be filled by now.
  reaction_->ResetForceDependent(dim_);
  for (int32_t i = 0; i < dim_; ++i)
    if (IsForceDepType(i)) reaction_->SetForceDependent(i);
}

// A component is held when its type is ForceDep and the study runs force-dependent kinematics;
// without a study none is. For a gathered position of 0.5 and an offset of 0.2, pos_ becomes 0.3.
// The base update has to come first, because the subtraction works on the values it gathers.
void VynKinEq::UpdatePos() {
  VynKinMeasureOrg::UpdatePos();
  const IMechStudy* study = GetOwningStudy();
  const bool forceDepKinematics = study != nullptr && study->IsForceDepKinematics();
  for (int32_t i = 0; i < dim_; ++i) {
    const bool held = forceDepKinematics && IsForceDepType(i);
    forceDep_[static_cast<size_t>(i)] = held ? 1 : 0;
    if (held) pos_[i] -= offsets_[static_cast<size_t>(i)];
  }
}

void VynKinEq::ResetUpdateStamps() {
  VynKinMeasureOrg::ResetUpdateStamps();
  std::fill(offsets_.begin(), offsets_.end(), 0.0);
}

void VynKinEq::SetTime(double time) {
  // The base goes first, since the weights are evaluated at the value of the time variable.
  VynKinMeasureOrg::SetTime(time);
  EvaluateWeightPos();
  EvaluateWeightVel();
  EvaluateWeightAcc();
}

void VynKinEq::EvaluateWeightPos() { EvaluateWeights(weightPos_, 0); }
void VynKinEq::EvaluateWeightVel() { EvaluateWeights(weightVel_, 1); }
void VynKinEq::EvaluateWeightAcc() { EvaluateWeights(weightAcc_, 2); }

// The checks at DesignVar made sure the outputs fill exactly nDim values.
void VynKinEq::EvaluateWeights(VynVector* target, int order) {
  const int32_t count = weightFun_->GetData()->GetNumberOfElements();
  // Keeps the values set by AfterLoad.
  if (count == 0) return;
  const double t = GetTimeVariable()->GetData()->GetDoubleData()[0];
  double* values = target->GetData()->GetDoubleData();
  const int32_t size = target->GetData()->GetNumberOfElements();
  int32_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    VynParamFun* function = FunctionAt(weightFun_, i);
    if (function == nullptr) continue;
    if (offset + function->GetOutputCount() > size) return;  // not checked yet: never write past the vector
    function->EvaluateDerivative(values + offset, t, order);
    // The room test above uses the full output count, while the step uses the first extent; the
    // two agree for scalars and vectors, the shapes the check accepts.
    offset += FirstExtent(function);
  }
}

// Undoes the subtraction of UpdatePos: 0.3 with an offset of 0.2 gives 0.5 again. In a driver d
// has been subtracted from pos_ as well, and it is not added back here.
double VynKinEq::GetMeasuredPos(int32_t i) const {
  const auto k = static_cast<size_t>(i);
  return forceDep_[k] != 0 ? pos_[i] + offsets_[k] : pos_[i];
}

int32_t VynKinEq::GetCTypeValue(int32_t i) const { return cType_->GetStateValue(i); }

// Compares the state object, because the numeric value is the same for Soft and ForceDep.
bool VynKinEq::IsForceDepType(int32_t i) const { return cType_->GetData()->At(i) == ForceDepState(); }

// These accessors point into the weight members' own data, nDim values each once AfterLoad has
// run.
const double* VynKinEq::GetWeightPos() const { return weightPos_->GetData()->GetDoubleData(); }
const double* VynKinEq::GetWeightVel() const { return weightVel_->GetData()->GetDoubleData(); }
const double* VynKinEq::GetWeightAcc() const { return weightAcc_->GetData()->GetDoubleData(); }
