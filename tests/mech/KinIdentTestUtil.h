#pragma once
// Helpers of the identification tests: a chain model with its problem in a
// state away from the optimum, and central differences.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "mech/KinIdentExtra.h"
#include "tests/mech/KinIdentFixtures.h"

namespace KinIdentFix {

inline constexpr double kTrueP[3] = {1.0, 1.0, 0.6};

/// A model over n steps of [0, 2] with optionally noisy targets.
inline std::unique_ptr<CChainModel> MakeModel(int n, int measures, const double (*noise)[6] = nullptr) {
  const std::vector<double> times = Times(n, 2.0);
  return std::make_unique<CChainModel>(times, Targets(times, noise), measures);
}

/// Unknowns away from the optimum: p, every q_i off the exact motion, and
/// non-zero multipliers, all set on the problem (the model is not told).
inline void SetOffState(AMech::CKinScaleOptProb& problem, const std::vector<double>& times) {
  const double p[3] = {1.05, 0.97, 0.62};
  problem.SetDesignParameters(p);
  std::vector<double> q, lambda;
  for (size_t i = 0; i < times.size(); ++i) {
    const auto e = CChainModel::ExactQ(times[i], p);
    for (int j = 0; j < 4; ++j) q.push_back(e[j] + 0.03 * std::sin(1.7 * i + j));
    lambda.push_back(0.2 + 0.1 * i);
    lambda.push_back(-0.3 + 0.05 * i);
  }
  problem.SetCoordinates(q.data());
  problem.SetMultipliers(lambda.data());
  std::vector<double> mu(problem.GetNumExtraConstraints(), 0.4);
  if (!mu.empty()) problem.SetExtraMultipliers(mu.data());
}

/// Puts the model at step i of the problem's state.
inline void PutModelAtStep(AMech::CKinScaleOptProb& problem, CChainModel& model, int i) {
  std::vector<double> p(problem.GetNumDesignParameters()), q(problem.GetNumSteps() * problem.GetNumCoordinates());
  problem.GetDesignParameters(p.data());
  problem.GetCoordinates(q.data());
  model.SetParameters(p.data());
  model.SetTime(problem.GetTimes()[i]);
  model.SetPositions(q.data() + 4 * i);
}

/// Central differences of f (out: rows values) in each of the n entries of x:
/// column j at j * rows.
inline std::vector<double> CentralDifferences(std::vector<double>& x, size_t rows,
                                              const std::function<std::vector<double>()>& f, double h = 1e-6) {
  std::vector<double> jac(rows * x.size());
  for (size_t j = 0; j < x.size(); ++j) {
    const double x0 = x[j];
    x[j] = x0 + h;
    const auto plus = f();
    x[j] = x0 - h;
    const auto minus = f();
    x[j] = x0;
    for (size_t r = 0; r < rows; ++r) jac[j * rows + r] = (plus[r] - minus[r]) / (2 * h);
  }
  return jac;
}

}  // namespace KinIdentFix
