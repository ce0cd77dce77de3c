#pragma once
// Helpers of the optimisation problem and solver tests: dense copies of
// tensors and a problem put into a given state.

#include <memory>
#include <vector>

#include "mech/KinOptProblem.h"
#include "mech/KinOptProblemWeighted.h"

namespace KinOptFix {

inline std::vector<double> Dense(const AMech::CTensor1& t, int n) {
  std::vector<double> d(n, 0.0);
  for (const auto& [key, v] : t) d[key[0]] = v;
  return d;
}

/// Row-major rows x cols.
inline std::vector<double> Dense(const AMech::CTensor2& t, int rows, int cols) {
  std::vector<double> d(static_cast<size_t>(rows) * cols, 0.0);
  for (const auto& [key, v] : t) d[static_cast<size_t>(key[0]) * cols + key[1]] = v;
  return d;
}

/// The plain or the weighted problem.
inline std::unique_ptr<AMech::CKinOptProbConstrainedLeastSquare> MakeProblem(AMech::CKinematicModel& model,
                                                                             bool weighted) {
  if (weighted) return std::make_unique<AMech::CKinOptProbConstrainedDiagWeightedLeastSquare>(model);
  return std::make_unique<AMech::CKinOptProbConstrainedLeastSquare>(model);
}

/// Time, positions, multipliers and velocities, in the solvers' order.
inline void SetState(AMech::CKinOptProblem& p, double t, const std::vector<double>& q,
                     const std::vector<double>& lambda, const std::vector<double>& qDot) {
  p.SetTime(t);
  p.SetPositions(q.data());
  p.SetMultipliers(lambda.data());
  if (!qDot.empty()) p.SetVelocities(qDot.data());
}

}  // namespace KinOptFix
