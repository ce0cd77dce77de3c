// The study's own kinematic solve for old models: a damped Newton iteration
// on the position constraints over a rank-revealing dense LU, with a few
// attempts to carry on through rank deficiency, then the velocity and
// acceleration levels with the same factorisation.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/ExpressionHandler.h"
#include "VynScript/NameOf.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "base/StrUtil.h"
#include "math/LUCompletePivoting.h"

namespace {

// Drives the constraint residuals below a tolerance by adjusting segment positions, then derives
// matching velocities and accelerations. KinSolOffPositionAnalysis leads: it measures the
// residuals, halves or doubles the step factor, calls KinSolOffNewtonStep, and leaves through a
// failure report or through the velocity and acceleration stage. All stages share the work arrays
// in kinSolOff_, so each depends on what the one before left in r, dq and q. Positions use seven
// coordinates per segment, the other two levels six.
constexpr double kMinRelaxation = 1e-5;
// This pair matches the constants in VynMechStudyKinetics.cpp; change both together, or the
// kinematic and kinetic solves may judge rank differently.
constexpr double kPivotSwap = 1.05;
constexpr double kZeroPivot = 1e-16;
constexpr int kRefinements = 5;
// Limits rank-deficient steps in a row: the first five are reported as warnings and the iteration
// goes on, the sixth is reported with the warning flag off. A step of full rank starts the count
// again.
constexpr int32_t kAttempts = 5;

void ReportIndeterminate(const VynObject* owner, const std::string& text, bool warning) {
  AErrorMechSystem_KinematicallyIndeterminate(owner, text.c_str(), warning).Report();
}

void ReportOverconstrained(const VynObject* owner, const std::string& text, bool warning) {
  AErrorMechSystem_KinematicallyOverconstrained(owner, text.c_str(), warning).Report();
}

std::string UnsolvableText(const char* level, int count) {
  return std::string(level) + " :  " + std::to_string(count) + " unsolvable constraint(s) found";
}

}  // namespace

double VynMechStudyBase::GetKinematicErrorValue() const { return kinematicError_->GetData()->GetDoubleData()[0]; }

void VynMechStudyBase::SetKinematicErrorValue(double error) { kinematicError_->GetData()->GetDoubleData()[0] = error; }

// Leaves the residuals in w.r for the next Newton step and gives two measures of them. The largest
// is stored as the kinematic error and held against the tolerance; the sum is returned for judging
// whether a step helped. Residuals 0.3, -0.4 and 0.1 store 0.4 and return 0.8.
double VynMechStudyBase::KinSolOffResiduals() {
  AKinSolOffWork& w = kinSolOff_;
  GetConstraintPosValues(w.r.data());
  double largest = 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < sizes_.nPos; ++i) {
    largest = std::max(largest, std::fabs(w.r[i]));
    sum += std::fabs(w.r[i]);
  }
  SetKinematicErrorValue(largest);
  return sum;
}

// dq from J dq = r with five passes of iterative refinement; the positions
// then move by −d·dq.
int32_t VynMechStudyBase::KinSolOffNewtonStep(int32_t& attempts, double relaxation) {
  AKinSolOffWork& w = kinSolOff_;
  const int m = static_cast<int>(sizes_.nPos);
  const int n = static_cast<int>(7 * segments_.size());
  // The solve works in place, so dq goes in as the m residuals and comes out as the n unknowns;
  // w.r must stay intact for the refinement below.
  std::copy(w.r.begin(), w.r.begin() + m, w.dq.begin());
  GetConstraintPosJacobian(w.jacobian.data());
  // The factorisation overwrites jacobian, while the refinement needs the original matrix to form
  // r − J·dq.
  std::copy(w.jacobian.begin(), w.jacobian.end(), w.jacobianCopy.begin());
  const int rank = AMath::LinAlg::LUDecomposeCompletePivoting(w.jacobian.data(), m, n, w.rowPermutation.data(),
                                                              w.columnPermutation.data(), kPivotSwap, kZeroPivot);
  if (rank == n) {
    if (attempts > 0) LogStream(LogChan::VYNSCRIPT.Info) << " - attempt successfull, kinematic analysis continues.\n";
    attempts = 0;
  } else if (attempts >= kAttempts) {
    ReportIndeterminate(this, "Position analysis failed", false);
  } else {
    ++attempts;
    ReportIndeterminate(this,
                        "Position analysis failed :  " + std::to_string(rank) + " independent constraints and " +
                            std::to_string(n) + " unknowns" + "\n    - attemps to continue (attempt no. " +
                            std::to_string(attempts) + ")",
                        true);
  }
  const int* P = w.rowPermutation.data();
  const int* Q = w.columnPermutation.data();
  int unsolvable =
      AMath::LinAlg::LUCompletePivotingSolve(w.jacobian.data(), m, n, w.dq.data(), 1, P, Q, rank, kZeroPivot);
  for (int pass = 0; pass < kRefinements; ++pass) {
    for (int i = 0; i < m; ++i) {
      const double* row = w.jacobianCopy.data() + static_cast<size_t>(i) * n;
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += row[j] * w.dq[j];
      w.correction[i] = w.r[i] - sum;
    }
    unsolvable =
        AMath::LinAlg::LUCompletePivotingSolve(w.jacobian.data(), m, n, w.correction.data(), 1, P, Q, rank, kZeroPivot);
    for (int j = 0; j < n; ++j) w.dq[j] += w.correction[j];
  }
  if (unsolvable > 0) {
    const std::string text = UnsolvableText("Position analysis failed", unsolvable);
    if (rank >= n)
      ReportOverconstrained(this, text, false);
    else
      ReportIndeterminate(this, text, true);
  }
  // dq must survive this call: the caller shortens or undoes the step by adding parts of the same
  // dq back to q.
  for (int j = 0; j < n; ++j) w.q[j] -= relaxation * w.dq[j];
  SetAllPosCoords(w.q.data());
  return rank;
}

// Names each constraint component above the tolerance, then takes back what remains of the last
// step. It has to run while w.r, w.dq and relaxation still belong to that step. The returned error
// was measured before the positions are put back.
double VynMechStudyBase::KinSolOffFailureExit(double tolerance, double relaxation) {
  AKinSolOffWork& w = kinSolOff_;
  const double error = GetKinematicErrorValue();
  LogStream(LogChan::VYNSCRIPT.Error) << StrUtil::Format(
      "Failed to resolve kinematic constraints (final kin. error = %E)\n", error);
  int k = 0;
  for (VynKinEq* constraint : kinEqs_) {
    const std::string name = ATex::CompleteNameOf(constraint).GetCompleteName();
    for (int32_t j = 0; j < constraint->GetDim(); ++j, ++k) {
      const double value = std::fabs(w.r[static_cast<size_t>(k)]);
      if (value > tolerance)
        LogStream(LogChan::VYNSCRIPT.Error)
            << StrUtil::Format("Constraint no. %i above error tolerance %f, error = %f.", k, tolerance, value)
            << StrUtil::Format(" - constr. #%i in '%s'\n", j, name.c_str());
    }
  }
  const size_t n = 7 * segments_.size();
  // The halvings left q at its start − relaxation·dq, so adding that product returns to the
  // positions before the step.
  for (size_t j = 0; j < n; ++j) w.q[j] += relaxation * w.dq[j];
  SetAllPosCoords(w.q.data());
  return error;
}

// With velocities at zero the constraint values are just the terms free of them, c, and J·v = −c
// gives the velocities; the accelerations follow in the same way once the velocities are set. One
// factorisation serves both, since the positions no longer change. With positionOnly both levels
// stay zero, yet the handlers are still updated.
void VynMechStudyBase::KinSolOffVelocitiesAndAccelerations(bool positionOnly) {
  AKinSolOffWork& w = kinSolOff_;
  const int m = static_cast<int>(sizes_.nVel);
  const int n = static_cast<int>(6 * segments_.size());
  std::fill(w.correction.begin(), w.correction.end(), 0.0);
  SetAllVelCoords(w.correction.data());
  UpdateVelocities();
  int rank = 0;
  if (!positionOnly) {
    GetConstraintVelValues(w.r.data());
    GetConstraintVelJacobian(w.jacobian.data());
    rank = AMath::LinAlg::LUDecomposeCompletePivoting(w.jacobian.data(), m, n, w.rowPermutation.data(),
                                                      w.columnPermutation.data(), kPivotSwap, kZeroPivot);
    if (rank < n)
      ReportIndeterminate(this,
                          "Velocity and acceleration analysis failed :  " + std::to_string(rank) +
                              " independent constraints and " + std::to_string(n) + " unknowns",
                          false);
    const int unsolvable = AMath::LinAlg::LUCompletePivotingSolve(
        w.jacobian.data(), m, n, w.r.data(), 1, w.rowPermutation.data(), w.columnPermutation.data(), rank, kZeroPivot);
    if (unsolvable > 0) ReportOverconstrained(this, UnsolvableText("Velocity analysis failed", unsolvable), false);
    for (int j = 0; j < n; ++j) w.r[j] = -w.r[j];
    SetAllVelCoords(w.r.data());
  }
  velHandler_->Update();
  SetAllAccCoords(w.correction.data());
  UpdateAccelerations();
  if (!positionOnly) {
    GetConstraintAccValues(w.r.data());
    for (int i = 0; i < m; ++i) w.r[i] = -w.r[i];
    const int unsolvable = AMath::LinAlg::LUCompletePivotingSolve(
        w.jacobian.data(), m, n, w.r.data(), 1, w.rowPermutation.data(), w.columnPermutation.data(), rank, kZeroPivot);
    if (unsolvable >= 1 && rank >= n)
      ReportOverconstrained(this, UnsolvableText("Acceleration analysis failed", unsolvable), false);
    SetAllAccCoords(w.r.data());
  }
  accHandler_->Update();
}

double VynMechStudyBase::KinSolOffPositionAnalysis(double t, double tolerance, int32_t maxIterations, double relaxation,
                                                   bool positionOnly, bool forceDependent, bool singleIteration) {
  AKinSolOffWork& w = kinSolOff_;
  const size_t m = sizes_.nPos;
  const size_t n = 7 * segments_.size();
  const size_t rows = std::max({m, n, static_cast<size_t>(sizes_.nVel), 6 * segments_.size()});
  const size_t columns = std::max(n, 6 * segments_.size());
  // Sized once: later calls on the same system find them in place.
  for (auto* v : {&w.q, &w.r, &w.dq, &w.residual, &w.correction}) v->resize(rows + columns);
  w.jacobian.resize(rows * columns);
  w.jacobianCopy.resize(rows * columns);
  w.rowPermutation.resize(rows);
  w.columnPermutation.resize(columns);

  forceDepMode_ = forceDependent;
  SetKinematicErrorValue(0.0);
  int32_t attempts = 0;
  double previous = 0.0;
  int32_t v = 0;
  double d = relaxation;
  SetTime(t);
  UpdatePositions();
  GetAllPosCoords(w.q.data());
  std::fill(w.correction.begin(), w.correction.end(), 0.0);
  SetAllVelCoords(w.correction.data());
  UpdateVelocities();

  bool converged = false;
  while (v < maxIterations) {
    double s = KinSolOffResiduals();
    if (singleIteration) {
      d = 1.0;
    } else if (v > 0 && s > previous) {
      // Each pass halves the step along the same dq. From q0 − d·dq, adding d/2·dq leaves q0 −
      // d/2·dq, so d stays the length of the step actually held in q. Starting at d = 1, 17
      // halvings bring it to about 7.6e-6, below kMinRelaxation.
      while (s > previous) {
        if (d < kMinRelaxation) {
          // A sum that no longer falls is accepted if the largest residual already meets the
          // tolerance.
          if (GetKinematicErrorValue() < tolerance) break;
          return KinSolOffFailureExit(tolerance, d);
        }
        d *= 0.5;
        for (size_t j = 0; j < n; ++j) w.q[j] += d * w.dq[j];
        SetAllPosCoords(w.q.data());
        s = KinSolOffResiduals();
      }
    } else if (v > 0) {
      // After a step that helped, the factor recovers twofold up to a full step: 0.25, 0.5, 1.
      d = std::min(2.0 * d, 1.0);
    }
    previous = s;
    // The test on v forces at least one Newton step, even if the starting positions already meet
    // the tolerance.
    if (v > 0 && (singleIteration || GetKinematicErrorValue() < tolerance)) {
      converged = true;
      break;
    }
    KinSolOffNewtonStep(attempts, d);
    ++v;
  }
  if (!converged) {
    // The iterations ran out: the step last taken decides, so a solve that
    // reached the tolerance on its final step is not thrown away, and one
    // that did not is never passed on as solved.
    KinSolOffResiduals();
    if (!(v > 0 && (singleIteration || GetKinematicErrorValue() < tolerance))) {
      LogStream(LogChan::VYNSCRIPT.Error) << StrUtil::Format(
          "Failed to resolve kinematic constraints. Too many iterations used (final kin. error = %E).\n",
          GetKinematicErrorValue());
      return GetKinematicErrorValue();
    }
  }
  posHandler_->Update();
  KinSolOffVelocitiesAndAccelerations(positionOnly);
  // Both differences come to the same number, because a segment's own position row offsets its
  // seventh coordinate: one segment with 7 constraint components has 8 − 7 and 7 − 6, so one is
  // redundant. The counts are unsigned, hence the comparison before each subtraction.
  const uint64_t nv = 6 * segments_.size();
  if (m > n || sizes_.nVel > nv) {
    const uint64_t k = std::max(m > n ? m - n : 0, sizes_.nVel > nv ? sizes_.nVel - nv : 0);
    ReportOverconstrained(this,
                          "Additional constraints appear to be dependent (" + std::to_string(k) +
                              " redundant constraint(s) found), so analysis completed successfully.",
                          true);
  }
  return GetKinematicErrorValue();
}
