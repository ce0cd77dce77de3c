// The force solve of a mechanical study without muscles: the equilibrium of
// the rigid segments, one equation per rigid-body degree of freedom, solved
// for the reaction components that carry load. Only statically determinate
// systems are accepted; anything else is reported, never guessed at.
#include <algorithm>
#include <cstddef>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/ObjectMessages.h"
#include "math/LUCompletePivoting.h"

namespace {

// The same pivoting rule as the study's kinematic solve, so that rank
// decisions agree between the two levels.
constexpr double kPivotSwap = 1.05;
constexpr double kZeroPivot = 1e-16;

}  // namespace

bool VynMechStudyBase::DoKineticAnalysis(bool includeForceDependent) {
  SetForceDepKinematics(includeForceDependent);
  const size_t nDOF = 6 * segments_.size();
  const auto nA = static_cast<size_t>(sizes_.kindCount[1]);
  const auto nF = static_cast<size_t>(sizes_.kindCount[5]);
  const size_t b = nA + (includeForceDependent ? nF : 0);
  if (b < nDOF)
    VynErrorInObject_IncompleteCppCodedError(
        this,
        "The model is kinetically indeterminate, because the number of active reaction forces from kinematic "
        "constraints and drivers is smaller than the number of rigid-body degrees of freedom of the system.",
        5)
        .Report();
  UpdateForces();

  GetAppliedForceJacobian(appliedJacobian_.data());
  std::fill(rhs_.begin(), rhs_.end(), 0.0);
  GetGravityAndInertiaForces(rhs_.data(), appliedJacobian_.data());

  ClassifyReactions();
  std::vector<double>& directions = equilibrium_[0];
  std::vector<double>& g = equilibrium_[1];
  const size_t equilibriumSize = sizes_.nReac * 6 * sizes_.nSeg;
  if (directions.size() != equilibriumSize) directions.assign(equilibriumSize, 0.0);
  if (g.size() != equilibriumSize) g.assign(equilibriumSize, 0.0);
  GetReactionJacobian(directions.data());
  // The kind-1 columns first, then the force-dependent ones, straight into
  // the combined row-major nDOF x b matrix.
  for (size_t i = 0; i < reactionKind_.size(); ++i) {
    const int32_t kind = reactionKind_[i];
    size_t column = 0;
    if (kind == 1)
      column = static_cast<size_t>(reactionIndex_[i]);
    else if (kind == 5 && includeForceDependent)
      column = nA + static_cast<size_t>(reactionIndex_[i]);
    else
      continue;
    const double* source = directions.data() + i * nDOF;
    for (size_t j = 0; j < nDOF; ++j) g[j * b + column] = source[j];
  }

  const int m = static_cast<int>(nDOF);
  const int n = static_cast<int>(b);
  const int rank = AMath::LinAlg::LUDecomposeCompletePivoting(g.data(), m, n, kineticRows_.data(),
                                                              kineticColumns_.data(), kPivotSwap, kZeroPivot);
  if (rank < n)
    AErrorMechSystem_KineticallyIndeterminate(this,
                                              "The number of independent reaction forces from kinematic constraints "
                                              "and drivers is smaller than the number of rigid-body degrees of "
                                              "freedom of the system.")
        .Raise();
  AMath::LinAlg::LUCompletePivotingSolve(g.data(), m, n, rhs_.data(), 1, kineticRows_.data(), kineticColumns_.data(),
                                         rank, kZeroPivot);

  SetReactionForcesOfKind(1, rhs_.data());
  SetReactionForcesOfKind(0, nullptr);
  SetReactionForcesOfKind(5, includeForceDependent ? rhs_.data() + nA : nullptr);
  return true;
}
