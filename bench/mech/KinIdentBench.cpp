// One iteration of kinematic parameter identification (KKT residual,
// objective with recording, Newton direction) on the 50-degree-of-freedom
// tree with 60 markers over 500 and 1,000 time steps, with 10 design
// parameters and numerical design derivatives, as the identification
// operation runs it. The step blocks are eliminated one by one, so the time
// per step should not grow with the number of steps.
#include <benchmark/benchmark.h>
#include <umfpack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "base/LogSystem.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "bench/mech/KinTreeModel.h"
#include "bench/mech/SolverFloor.h"
#include "math/MatrixFC.h"
#include "math/MumpsSolver.h"
#include "math/SparseFactor.h"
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
    ->Apply(osmira::bench::Iterations<3>)
    ->Apply(osmira::bench::Repetitions<3>)
    ->ReportAggregatesOnly(true);

/// The problem that keeps, while recording, each step's K_i as the step
/// factorisation receives it and the 1 + nP right-hand sides solved with it
/// (r_i, then the columns of B_i), column by column.
class CRecordingIdentProblem : public AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints {
 public:
  using Base = AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
  using Base::Base;

  t_ErrVal EvaluateStepKKTConditions(double* r, int64_t step) override {
    t_ErrVal status = Base::EvaluateStepKKTConditions(r, step);
    if (recording) residual_.assign(r, r + GetStepSize());
    return status;
  }
  t_ErrVal StepKKTMatrix(AMech::CTensor2& K, int64_t step) override {
    t_ErrVal status = Base::StepKKTMatrix(K, step);
    if (recording && status.IsEmpty()) matrices.push_back(KinBench::CompressedColumns(K, GetStepSize()));
    return status;
  }
  t_ErrVal StepCouplingMatrix(AMech::CTensor2& B, int64_t step) override {
    t_ErrVal status = Base::StepCouplingMatrix(B, step);
    if (recording && status.IsEmpty()) {
      const size_t m = GetStepSize();
      std::vector<double> columns((1 + GetNumDesignParameters()) * m, 0.0);
      std::copy(residual_.begin(), residual_.end(), columns.begin());
      for (const auto& [key, v] : B) columns[(1 + static_cast<size_t>(key[1])) * m + key[0]] = v;
      rhs.push_back(std::move(columns));
    }
    return status;
  }

  bool recording = false;
  std::vector<AMath::LinAlg::MatrixCCS<double>> matrices;
  std::vector<std::vector<double>> rhs;

 private:
  std::vector<double> residual_;
};

/// The solver library alone under one identification direction: the step
/// matrices K_i and right-hand sides of a direction over 500 steps are
/// recorded, then every benchmark iteration factorises each K_i on the kept
/// analysis and solves its 1 + nP columns with the library's default
/// controls: UMFPACK's numeric factorisation and one solve per column (with
/// its default iterative refinement), or MUMPS's symmetric factorisation
/// and one solve of all columns with the PARDISO settings (missing diagonal
/// 1e-12, 10 refinement steps). The time per iteration over the steps is
/// the solver's floor per step under the direction. With `ours` the same
/// calls go through the factor objects the identification uses (UMFPACK's
/// blocks and solve workspace kept from step to step), for comparison.
void KinIdentSolverFloor(benchmark::State& state) {
  const int steps = 500;
  const int solverType = static_cast<int>(state.range(0));
  const bool ours = state.range(1) != 0;
  CParamTree model;
  CRecordingIdentProblem problem(model, steps, 0.0, kFrame * (steps - 1));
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
  if (!problem.EvaluateKKTConditions(R.data()).IsEmpty()) return state.SkipWithError("residual failed");
  problem.recording = true;
  const bool solved = problem.SolveKKT(D.data()).IsEmpty();
  problem.recording = false;
  if (!solved || problem.matrices.size() != size_t(steps) || problem.rhs.size() != size_t(steps))
    return state.SkipWithError("direction failed");
  const auto& matrices = problem.matrices;
  const auto& A0 = matrices.front();
  const int n = A0.GetCols(), nnz = A0.GetNumberOfElements();
  for (const auto& A : matrices)
    if (A.GetNumberOfElements() != nnz || !std::equal(A.GetColStarts(), A.GetColStarts() + n + 1, A0.GetColStarts()) ||
        !std::equal(A.GetRowIndices(), A.GetRowIndices() + nnz, A0.GetRowIndices()))
      return state.SkipWithError("the step pattern changed");
  const int columns = 1 + kParameters;
  std::vector<double> x(static_cast<size_t>(n) * columns);
  bool failed = false;
  if (ours) {
    AMath::LinAlg::MatrixCCS<double> A(A0);
    AMath::LinAlg::MatrixFC<double> B(static_cast<size_t>(n), columns), X(static_cast<size_t>(n), columns);
    std::unique_ptr<AMath::UMFPACK::FactorObject> umfpack;
    std::unique_ptr<AMath::APARDISO::FactorObject> pardiso;
    if (solverType == 0)
      umfpack = std::make_unique<AMath::UMFPACK::FactorObject>(A);
    else
      pardiso = std::make_unique<AMath::APARDISO::FactorObject>(A, true, 1e-12, false, 10);
    for (auto _ : state)
      for (int i = 0; i < steps; ++i) {
        std::copy(matrices[i].GetValues(), matrices[i].GetValues() + nnz, A.GetValues());
        std::copy(problem.rhs[i].begin(), problem.rhs[i].end(), B.GetData());
        if (umfpack) {
          failed |= !umfpack->Factorize(A).IsEmpty();
          failed |= !umfpack->Solve(A, X, B).IsEmpty();
        } else {
          failed |= !pardiso->Factorize(A).IsEmpty();
          failed |= !pardiso->Solve(A, X, B).IsEmpty();
        }
      }
  } else if (solverType == 0) {
    const int* Ap = A0.GetColStarts();
    const int* Ai = A0.GetRowIndices();
    void* symbolic = nullptr;
    if (umfpack_di_symbolic(n, n, Ap, Ai, A0.GetValues(), &symbolic, nullptr, nullptr) != UMFPACK_OK)
      return state.SkipWithError("UMFPACK analysis failed");
    for (auto _ : state)
      for (int i = 0; i < steps; ++i) {
        const double* Ax = matrices[i].GetValues();
        void* numeric = nullptr;
        failed |= umfpack_di_numeric(Ap, Ai, Ax, symbolic, &numeric, nullptr, nullptr) != UMFPACK_OK;
        for (int c = 0; c < columns; ++c)
          failed |= umfpack_di_solve(UMFPACK_A, Ap, Ai, Ax, x.data() + size_t(c) * n,
                                     problem.rhs[i].data() + size_t(c) * n, numeric, nullptr, nullptr) != UMFPACK_OK;
        umfpack_di_free_numeric(&numeric);
      }
    umfpack_di_free_symbolic(&symbolic);
  } else {
    using AMath::detail::MumpsSolver;
    std::vector<int> rows, cols;
    std::vector<std::vector<double>> values(matrices.size());
    KinBench::UpperTriangle(A0, 1e-12, &rows, &cols, values[0]);
    for (size_t i = 1; i < matrices.size(); ++i)
      KinBench::UpperTriangle(matrices[i], 1e-12, nullptr, nullptr, values[i]);
    MumpsSolver mumps(MumpsSolver::Kind::kSymmetric);
    if (mumps.Analyze(n, rows, cols, 10) < 0) return state.SkipWithError("MUMPS analysis failed");
    for (auto _ : state)
      for (int i = 0; i < steps; ++i) {
        failed |= mumps.Factorize(values[i].data()) < 0;
        std::copy(problem.rhs[i].begin(), problem.rhs[i].end(), x.begin());
        failed |= mumps.Solve(x.data(), columns) < 0;
      }
  }
  if (failed) return state.SkipWithError("a recorded step failed to factorise or solve");
  state.counters["steps"] = steps;
}

BENCHMARK(KinIdentSolverFloor)
    ->ArgNames({"pardiso", "ours"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Apply(osmira::bench::Iterations<3>)
    ->Apply(osmira::bench::Repetitions<3>)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
