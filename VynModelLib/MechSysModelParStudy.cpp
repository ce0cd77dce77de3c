/*
 * Extends the kinematic model with the design variables of a parameter study, and supplies
 * derivatives of constraints and design measures with respect to them. Derivatives come from
 * forward differences: each parameter is moved in turn, the whole study is updated through
 * SetParameters, and the change in the values is divided by the step. The parameter set last
 * applied is kept as the point of differentiation and put back afterwards.
 */
#include "VynModelLib/MechSysModelParStudy.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "VynModelLib/DesignStudy.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/ObjectMessages.h"

namespace AMechStudy {

namespace {

enum TMeasureType : int32_t { kOutputFun = 0, kObjectiveFun, kEqualToZero };

}  // namespace

CVynMechStudyModelParStudy::CVynMechStudyModelParStudy(VynMechStudyBase& study, VynDesStudy& optStudy)
    : CVynMechStudyModel(study), optStudy_(optStudy) {
  // Inside the constructor this virtual call resolves to this class's own version, which needs
  // optStudy_ to be initialized already.
  parameters_.assign(static_cast<size_t>(GetNumParameters()), 0.0);
  auto* measures = optStudy_.GetDesignMeasures();
  for (size_t i = 0; i < measures->Size(); ++i) {
    VynDesMeasure* measure = measures->GetAt(i);
    const int32_t type = measure->GetType();
    // Only measures held at zero become rows; the objective is passed over silently, and other
    // types are reported and left out.
    if (type == kEqualToZero)
      ++numMeasures_;
    else if (type != kObjectiveFun)
      VynErrorInObject_IncompleteCppCodedError(
          measure, "Design measures of this type are not used in this optimization problem and are ignored", 3)
          .Report();
  }
}

CVynMechStudyModelParStudy::~CVynMechStudyModelParStudy() = default;

int CVynMechStudyModelParStudy::GetNumParameters() const {
  const size_t count = optStudy_.GetDesignVariables()->Size();
  if (count > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::overflow_error("too many design variables");
  return static_cast<int>(count);
}

void CVynMechStudyModelParStudy::GetParameters(double* p) const {
  auto* variables = optStudy_.GetDesignVariables();
  for (size_t i = 0; i < variables->Size(); ++i) p[i] = variables->GetAt(i)->GetValue();
}

void CVynMechStudyModelParStudy::SetParameters(const double* p) {
  VynMechStudyBase& study = GetStudy();
  positions_.resize(static_cast<size_t>(GetNumCoordinates()));
  // The coordinates are saved first and set again after the design update, so a new design is
  // evaluated at the same positions as before.
  GetPositions(positions_.data());
  study.SetDesignChanged(false);
  auto* variables = optStudy_.GetDesignVariables();
  parameters_.resize(variables->Size());
  for (size_t i = 0; i < variables->Size(); ++i) {
    variables->GetAt(i)->SetValue(p[i]);
    parameters_[i] = p[i];
  }
  optStudy_.UpdateDesignVariables();
  study.UpdateDesignVariables();
  SetPositions(positions_.data());
  study.UpdatePositions();
  optStudy_.GetDesignMeasureHandler()->Update();
}

t_ErrVal CVynMechStudyModelParStudy::GetDesignMeasureValues(double* out) {
  if (numMeasures_ == 0) return t_ErrVal();
  auto* measures = optStudy_.GetDesignMeasures();
  int k = 0;
  // Values are packed in list order: types {2, 1, 2} put the first and third measures in out[0]
  // and out[1].
  for (size_t i = 0; i < measures->Size() && k < numMeasures_; ++i)
    if (measures->GetAt(i)->GetType() == kEqualToZero) out[k++] = measures->GetAt(i)->GetValue();
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModelParStudy::GetHardConstraintParameterJacobian(AMech::CTensor2& t) {
  return ForwardDifferences(&CVynMechStudyModelParStudy::GetHardConstraintValues, GetNumHardConstraints(), t);
}

t_ErrVal CVynMechStudyModelParStudy::GetSoftConstraintParameterJacobian(AMech::CTensor2& t) {
  return ForwardDifferences(&CVynMechStudyModelParStudy::GetSoftConstraintValues, GetNumSoftConstraints(), t);
}

t_ErrVal CVynMechStudyModelParStudy::GetDesignMeasureParameterJacobian(AMech::CTensor2& t) {
  if (numMeasures_ == 0) return t_ErrVal();
  return ForwardDifferences(&CVynMechStudyModelParStudy::GetDesignMeasureValues, numMeasures_, t);
}

t_ErrVal CVynMechStudyModelParStudy::ForwardDifferences(Values values, int count, AMech::CTensor2& t) {
  const size_t n = static_cast<size_t>(GetNumParameters());
  // SetParameters overwrites parameters_, so the starting point needs its own copy.
  base_.assign(parameters_.begin(), parameters_.end());
  base_.resize(n, 0.0);
  work_ = base_;
  f0_.assign(static_cast<size_t>(count), 0.0);
  f1_.assign(static_cast<size_t>(count), 0.0);
  SetParameters(base_.data());
  t_ErrVal status = (this->*values)(f0_.data());
  // The base set is still applied here, so there is nothing to restore.
  if (!status.IsEmpty()) return status;
  for (size_t i = 0; i < n && status.IsEmpty(); ++i) {
    // Starting again from the base undoes the previous step, so only parameter i differs.
    std::copy(base_.begin(), base_.end(), work_.begin());
    work_[i] += kStep;
    SetParameters(work_.data());
    // A failed perturbed evaluation leaves values of an earlier state in f1:
    // differencing them would hand the solver a wrong Jacobian.
    status = (this->*values)(f1_.data());
    if (!status.IsEmpty()) break;
    for (int j = 0; j < count; ++j) {
      const double d = (f1_[j] - f0_[j]) / kStep;
      // Zero derivatives are left out of the tensor. A value rising from 0.5 to 0.5 + 3 * kStep is
      // stored as 3, up to rounding.
      if (d != 0.0) t.SetValue({j, static_cast<int32_t>(i)}, d);
    }
  }
  // Reached after a failed step too, so the study returns to the base parameters either way.
  SetParameters(base_.data());
  GetStudy().UpdatePositions();
  return status;
}

}  // namespace AMechStudy
