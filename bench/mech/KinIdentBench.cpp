// One iteration of kinematic parameter identification (KKT residual,
// objective with recording, Newton direction) on the 50-degree-of-freedom
// tree with 60 markers over 500 and 1,000 time steps, with 10 design
// parameters and numerical design derivatives, as the identification
// operation runs it. The step blocks are eliminated one by one, so the time
// per step should not grow with the number of steps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/LogSystem.h"
#include "bench/math/CountingMalloc.h"
#include "bench/mech/KinTreeModel.h"
#include "mech/KinIdentExtra.h"

using osmira::bench::gAllocations;

namespace {

constexpr int kMarkers = 60;
constexpr int kParameters = 10;
constexpr double kFrame = 0.01;  // s

/// The tree with design parameters: parameter k offsets one coordinate
/// (x, y or z by k) of every tenth marker from marker k on, as calibrated
/// marker offsets would; no combination of them is a rigid motion, so the
/// parameters are identifiable.
class CParamTree : public AMech::CKinematicModel {
 public:
  CParamTree() : tree_(kMarkers), p_(kParameters, 0.0) {}

  int GetNumCoordinates() const override { return tree_.GetNumCoordinates(); }
  int GetNumVelocities() const override { return tree_.GetNumVelocities(); }
  int GetNumParameters() const override { return kParameters; }
  int GetNumConstraints() const override { return tree_.GetNumConstraints(); }
  int GetNumSoftConstraints() const override { return tree_.GetNumSoftConstraints(); }
  int GetNumHardConstraints() const override { return tree_.GetNumHardConstraints(); }
  int GetSingleStepTermStep() const override { return -1; }

  void SetTime(double t) override {
    CKinematicModel::SetTime(t);
    tree_.SetTime(t);
  }
  void SetPositions(const double* q) override { tree_.SetPositions(q); }
  void SetVelocities(const double* v) override { tree_.SetVelocities(v); }
  void SetAccelerations(const double* a) override { tree_.SetAccelerations(a); }
  void SetParameters(const double* p) override { std::copy(p, p + kParameters, p_.begin()); }
  void GetPositions(double* q) const override { tree_.GetPositions(q); }
  void GetPositionRates(double*) const override {}
  void GetVelocities(double* v) const override { tree_.GetVelocities(v); }
  void GetAccelerations(double* a) const override { tree_.GetAccelerations(a); }

  t_ErrVal GetSoftConstraintValues(double* out) override {
    const t_ErrVal status = tree_.GetSoftConstraintValues(out);
    for (int marker = 0; marker < kMarkers; ++marker) {
      const int k = marker % kParameters;
      out[3 * marker + k % 3] += p_[k];
    }
    return status;
  }
  t_ErrVal GetHardConstraintValues(double* out) override { return tree_.GetHardConstraintValues(out); }
  t_ErrVal GetSoftConstraintJacobian(AMech::CTensor2& t) override { return tree_.GetSoftConstraintJacobian(t); }
  t_ErrVal GetHardConstraintJacobian(AMech::CTensor2& t) override { return tree_.GetHardConstraintJacobian(t); }
  t_ErrVal GetSoftConstraintHessian(AMech::CTensor3& t) override { return tree_.GetSoftConstraintHessian(t); }
  t_ErrVal GetHardConstraintHessian(AMech::CTensor3& t) override { return tree_.GetHardConstraintHessian(t); }
  t_ErrVal GetSoftConstraintWeights(double* out) override { return tree_.GetSoftConstraintWeights(out); }
  // As the parameter-study model: no second derivatives in the parameters.
  t_ErrVal GetSoftConstraintMixedHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetHardConstraintMixedHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetSoftConstraintParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetHardConstraintParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetDesignMeasureValues(double*) override { return t_ErrVal(); }
  t_ErrVal GetDesignMeasureParameterJacobian(AMech::CTensor2&) override { return t_ErrVal(); }
  t_ErrVal GetDesignMeasureParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }

  void ExactPositions(double t, double* q) const { tree_.ExactPositions(t, q); }

 private:
  KinBench::CTreeModel tree_;
  std::vector<double> p_;
};

void KinIdentIteration(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  const int solverType = static_cast<int>(state.range(1));
  CParamTree model;
  AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints problem(model, steps, 0.0, kFrame * (steps - 1));
  problem.SetLogChannel(LogChan::MATH);
  problem.SetNumericalDesignJacobians(true);
  problem.SetLinearSolverType(solverType);
  const size_t nQ = problem.GetNumCoordinates(), nH = problem.GetNumHardConstraints();
  const size_t M = steps * (nQ + nH) + kParameters;
  std::vector<double> q(steps * nQ), lambda(steps * nH, 0.0), p(kParameters, 0.002), R(M), D(M);
  for (int i = 0; i < steps; ++i) model.ExactPositions(problem.GetTimes()[i], q.data() + i * nQ);
  problem.SetCoordinates(q.data());
  problem.SetMultipliers(lambda.data());
  problem.SetDesignParameters(p.data());
  double F = 0.0;
  auto iteration = [&] {
    return problem.EvaluateKKTConditions(R.data()).IsEmpty() && problem.EvaluateObjective(F, 1).IsEmpty() &&
           problem.SolveKKT(D.data()).IsEmpty();
  };
  // The first iteration builds the patterns, the factor objects and the
  // work arrays; the solver's later iterations are the ones timed.
  if (!iteration()) state.SkipWithError("identification iteration failed");
  double seconds = 0.0;
  long iterations = 0;
  const long allocationsBefore = gAllocations.load();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = iteration();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++iterations;
    if (!ok) {
      state.SkipWithError("identification iteration failed");
      break;
    }
  }
  state.counters["allocs/step"] =
      iterations ? double(gAllocations.load() - allocationsBefore) / (double(iterations) * steps) : 0.0;
  state.counters["us/step"] = iterations ? 1e6 * seconds / (double(iterations) * steps) : 0.0;
  double dp = 0.0;
  for (int k = 0; k < kParameters; ++k) dp = std::max(dp, std::fabs(D[steps * (nQ + nH) + k]));
  state.counters["max|dp|"] = dp;
}

BENCHMARK(KinIdentIteration)
    ->ArgNames({"steps", "pardiso"})
    ->ArgsProduct({{500, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
