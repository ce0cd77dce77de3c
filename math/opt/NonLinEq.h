#pragma once
/// Nonlinear equation systems F(x) = 0 of m equations in n unknowns as the
/// nonlinear solvers see them: the unknowns, the residual, an analytic or
/// finite-difference Jacobian held dense or sparse, a Jacobian check that
/// writes MATLAB text, and the homotopy H(x) = F(x) - lambda * F0 of the
/// continuation solvers. Every operation reports failure by its result.
///
/// Calling order the solvers keep: SetUnknowns, SetStepFlag, EvaluateResidual,
/// read the residual; EvaluateJacobian only after the residual at the same
/// unknowns; GetJacobian after EvaluateJacobian; OnIteration once per solver
/// iteration.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "math/MathObject.h"
#include "math/MatrixFC.h"
#include "math/opt/SparseJacobian.h"

namespace AMath::Opt {

/// A problem with n unknowns, zero at construction.
class CProbWithUnknowns : public CMathObject {
 public:
  /// Throws boost's positive_overflow when n exceeds INT_MAX.
  explicit CProbWithUnknowns(size_t n);
  ~CProbWithUnknowns() override;

  /// Copies n values into the unknowns; override to update the model.
  virtual void SetUnknowns(const double* x);
  virtual void SetUnknown(size_t index, double value);

  size_t GetNumberOfUnknowns() const { return n_; }
  const double* GetUnknowns() const { return unknowns_.data(); }

 protected:
  size_t n_;
  std::vector<double> unknowns_;
};

/// m equations with their residual, the solver's step flag and the
/// per-iteration hook.
class CNonLinEq : public CProbWithUnknowns {
 public:
  CNonLinEq(size_t m, size_t n);
  ~CNonLinEq() override;

  /// Override: F at the unknowns last set, into the residual. The base fails.
  virtual bool EvaluateResidual();
  /// True; no solver asks.
  virtual bool IsValidPoint();
  /// The solver's last step flag (1 after a small step); a problem may use it
  /// to cheapen the next evaluation.
  virtual void SetStepFlag(int flag);
  /// Called once per solver iteration after the iterate's residual.
  virtual void OnIteration();
  /// Override: fill the analytic Jacobian at the current unknowns. The base fails.
  virtual bool EvaluateJacobianAnalytically();

  size_t GetNumberOfEquations() const { return m_; }
  const LinAlg::MatrixFC<double>& GetResidual() const { return residual_; }
  /// The residual's elements, valid after each evaluation.
  const double* GetResidualData() const { return res_; }
  int GetStepFlag() const { return stepFlag_; }

 protected:
  size_t m_;
  LinAlg::MatrixFC<double> residual_;
  double* res_;
  int stepFlag_ = 0;
};

/// An equation system with a Jacobian: analytic storage filled by the
/// concrete problem (dense `jacDense_` or sparse `jacSparse_`, by the sparse
/// flag), or finite differences computed here.
class CNonLinEqWithJac : public CNonLinEq {
 public:
  /// The second flag is kept for the callers that pass it; it has no effect.
  CNonLinEqWithJac(size_t m, size_t n, bool sparse, bool secondFlag);
  ~CNonLinEqWithJac() override;

  /// Forward (or central) differences of step h into the numerical Jacobian;
  /// leaves the unknowns at x0 and the residual of the last perturbed point.
  virtual bool EvaluateJacobianNumerically();
  /// No effect; true.
  virtual bool AcceptVector(const LinAlg::MatrixFC<double>& vector);
  /// Sparse problems only: the numerical or the analytic sparse Jacobian.
  virtual void GetSparseJacobian(LinAlg::MatrixCCS<double>** out);
  /// Dense problems only: the numerical or the analytic dense Jacobian.
  virtual void GetDenseJacobian(LinAlg::MatrixFC<double>** out);
  /// The Jacobian the solvers use now (numerical or analytic, sparse or
  /// dense); stored through `out` when given and returned. Not owned.
  virtual LinAlg::Matrix<double>* GetJacobian(LinAlg::Matrix<double>** out = nullptr);
  /// Numerically when the numerical-Jacobian flag is set, else analytically.
  virtual bool EvaluateJacobian();
  /// Appends the Jacobian, the unknowns, the residual and the numerical
  /// Jacobian to the debug file as MATLAB text and marks, per zero singular
  /// value, the equations of its null direction in the singularity pattern.
  virtual bool CheckJacobian();
  virtual bool SetDebugFileName(const char* name);
  /// Empties the debug file; false when it cannot be written.
  virtual bool ResetDebugFile();

  bool IsSparse() const { return sparse_; }
  bool GetSecondFlag() const { return secondFlag_; }
  bool GetNumericalJacobianFlag() const { return numericalJacobian_; }
  void SetNumericalJacobianFlag(bool on) { numericalJacobian_ = on; }
  bool GetCentralDifferenceFlag() const { return centralDifferences_; }
  void SetCentralDifferenceFlag(bool on) { centralDifferences_ = on; }
  double GetDifferenceStep() const { return h_; }
  void SetDifferenceStep(double h) { h_ = h; }
  const std::string& GetDebugFileName() const { return debugFileName_; }
  /// Rows: null directions; columns: equations (1 where one takes part).
  /// Sized by CheckJacobian to m x max(m, n), so every equation has a column.
  const LinAlg::MatrixFC<int>& GetSingularityPattern() const { return singularityPattern_; }

  /// A dense copy of the current Jacobian, sparse or dense.
  LinAlg::MatrixFC<double> CalcDenseJacobian();

 protected:
  /// Analytic Jacobians, allocated and filled by the concrete problem.
  LinAlg::MatrixFC<double>* jacDense_ = nullptr;
  LinAlg::MatrixCCS<double>* jacSparse_ = nullptr;

 private:
  bool EvaluateDifferenceColumns(const std::vector<double>& x0, const LinAlg::MatrixFC<double>& f0);
  void MarkNullDirections(const LinAlg::MatrixFC<double>& s, const LinAlg::MatrixFC<double>& u);

  std::unique_ptr<LinAlg::MatrixFC<double>> numJacDense_;
  detail::SparsePtr numJacSparse_;
  bool sparse_;
  bool secondFlag_;
  LinAlg::MatrixFC<int> singularityPattern_;
  std::string debugFileName_ = "JacOut.m";
  bool numericalJacobian_ = false;
  bool centralDifferences_ = false;
  double h_ = 0.001;
};

/// The homotopy H(x) = F(x) - lambda * F0 around an inner problem (not
/// owned): the fixed-lambda equation the continuation correctors solve.
class CNonLinContinuationEq : public CNonLinEqWithJac {
 public:
  explicit CNonLinContinuationEq(CNonLinEqWithJac& inner);
  ~CNonLinContinuationEq() override;

  /// Sets its own unknowns and the inner problem's.
  void SetUnknowns(const double* x) override;
  void SetUnknown(size_t index, double value) override;
  /// F(x) - lambda * F0; the inner result, the subtraction done regardless.
  bool EvaluateResidual() override;
  /// The inner Jacobian: lambda enters H linearly.
  bool EvaluateJacobianAnalytically() override;
  LinAlg::Matrix<double>* GetJacobian(LinAlg::Matrix<double>** out = nullptr) override;
  virtual void SetLambda(double lambda) { lambda_ = lambda; }

  double GetLambda() const { return lambda_; }
  /// F0, the start residual (m x 1), filled by the continuation solvers.
  LinAlg::MatrixFC<double>& UpdF0() { return f0_; }
  CNonLinEqWithJac& GetInner() { return inner_; }

 private:
  CNonLinEqWithJac& inner_;
  LinAlg::MatrixFC<double> f0_;
  double lambda_ = 1.0;
};

}  // namespace AMath::Opt
