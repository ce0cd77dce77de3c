#include "mech/KinIdentStepFactor.h"

namespace AMech::detail {

CIdentStepFactor::~CIdentStepFactor() = default;

t_ErrVal CIdentStepFactor::Solve() {
  if (type_ == 0) return umfpack_->Solve(A_, x_, rhs_);
  if (type_ == 1) return pardiso_->Solve(A_, x_, rhs_);
  return dss_->Solve(A_, x_, rhs_);
}

}  // namespace AMech::detail
