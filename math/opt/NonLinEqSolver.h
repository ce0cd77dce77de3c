#pragma once
/// The common base of the nonlinear equation solvers (Newton-Raphson family,
/// trust region, continuation): the problem, start values, tolerances and
/// their modes, the sparse linear-solver option, the error value of the last
/// failing run, and two optional output files (an iteration log of
/// comma-separated lines and MATLAB text).
///
/// Use: construct around a problem, set tolerances, limits and options, set
/// the start values, call Solve; on false GetError says why (compare it with
/// the constants of math/opt/SolverErrVal.h by identity). Solve never clears
/// the error value, so a reused solver may show a stale one after a failure
/// that sets none.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "math/ErrVal.h"
#include "math/MatrixFC.h"
#include "math/opt/NonLinEq.h"

namespace AMath::Opt {

class CNonLinEqSolver {
 public:
  /// The problem is not owned and must have as many equations as unknowns.
  explicit CNonLinEqSolver(CNonLinEqWithJac& problem);
  CNonLinEqSolver(const CNonLinEqSolver&) = delete;
  CNonLinEqSolver& operator=(const CNonLinEqSolver&) = delete;

  /// Norm of m entries: mode 0 largest absolute entry, 1 sum of absolute
  /// entries, 2 root mean square, 3 largest |v_i / t_i| over the individual
  /// error tolerances t; any other mode 0.
  virtual double ErrorNorm(const double* v, int mode) const;
  virtual ~CNonLinEqSolver();
  /// The iteration; the base fails.
  virtual bool Solve();
  /// Stores the error mode; mode 3 copies m individual tolerances (which
  /// must be given and positive) and sets the error tolerance to 1.
  virtual bool SetErrorTolerance(int mode, const double* tolerances);
  /// The same for the residual mode of the relaxed Newton solver.
  virtual bool SetResidualTolerance(int mode, const double* tolerances);
  /// Sparse linear solver of the Newton steps: 0 PARDISO, 1 UMFPACK.
  virtual void SetLinearSolver(int option);
  virtual void SetLogLabel(double label);
  /// One line of the iteration log, when one is attached.
  virtual void LogIteration(size_t iteration, const LinAlg::MatrixFC<double>& residual,
                            const LinAlg::MatrixFC<double>& unknowns, double factor);

  /// Sets the error tolerance unless the error mode is 3.
  void SetErrorToleranceValue(double tolerance);
  void SetMinimumStep(double step) { minimumStep_ = step; }
  void SetStepTolerance(double tolerance) { stepTolerance_ = tolerance; }
  /// Copies n values into the start values (the first n of a continuation
  /// solver's n + 1).
  void SetStartValues(const double* x);
  t_ErrVal GetError() const { return error_; }

  /// Opens (truncating) the file that receives the iteration log or the
  /// MATLAB text; false when it cannot be opened.
  bool AttachIterationLog(const std::string& fileName);
  bool AttachMatlabFile(const std::string& fileName);

  CNonLinEqWithJac& GetProblem() { return *problem_; }
  const LinAlg::MatrixFC<double>& GetStartValues() const { return x_; }
  const LinAlg::MatrixFC<double>& GetStartResidual() const { return f0_; }
  double GetErrorTolerance() const { return errorTolerance_; }
  int GetErrorMode() const { return errorMode_; }
  int GetResidualMode() const { return residualMode_; }
  double GetMinimumStep() const { return minimumStep_; }
  double GetStepTolerance() const { return stepTolerance_; }
  int GetLinearSolver() const { return linearSolver_; }
  const LinAlg::MatrixFC<double>& GetIndividualErrorTolerances() const { return errorTolerances_; }

 protected:
  /// J * dq = F at the problem's current unknowns: evaluates the Jacobian,
  /// then a sparse one-shot solve or the dense LU in the reused work matrix.
  /// A failed evaluation, a failed sparse solve, a singular LU or a step that
  /// is not finite sets the error value and returns false.
  bool CalcNewtonStep(const LinAlg::MatrixFC<double>& f, LinAlg::MatrixFC<double>& dq);
  /// The MATLAB dump of an iterate u, its residual phi, the step dq and the
  /// current Jacobian, when a MATLAB file is attached.
  void WriteMatlabDump(const LinAlg::MatrixFC<double>& u, const LinAlg::MatrixFC<double>& phi,
                       const LinAlg::MatrixFC<double>& dq);
  /// SetUnknowns(x), then the problem's (possibly adjusted) unknowns back into x.
  void SetUnknownsAndCopyBack(LinAlg::MatrixFC<double>& x);
  /// Copies the problem's residual into f.
  void CopyResidual(LinAlg::MatrixFC<double>& f) const;
  bool SetTolerances(int mode, const double* tolerances, int& storedMode, LinAlg::MatrixFC<double>& stored);
  std::ofstream* GetMatlabStream() { return matlab_.get(); }
  /// The Euclidean norm of all elements.
  static double Norm(const LinAlg::MatrixFC<double>& v);

  CNonLinEqWithJac* problem_;
  size_t m_;
  size_t n_;
  t_ErrVal error_;
  LinAlg::MatrixFC<double> x_;
  LinAlg::MatrixFC<double> f0_;
  double errorTolerance_ = 1e-6;
  double minimumStep_ = 1e-6;
  int errorMode_ = 0;
  LinAlg::MatrixFC<double> errorTolerances_;
  int residualMode_ = 1;
  LinAlg::MatrixFC<double> residualTolerances_;
  double stepTolerance_ = 1e-5;
  int linearSolver_ = 1;
  double logLabel_ = -1.0;

 private:
  std::unique_ptr<std::ofstream> iterationLog_;
  std::unique_ptr<std::ofstream> matlab_;
  std::unique_ptr<LinAlg::MatrixFC<double>> lu_;
  std::unique_ptr<LinAlg::MatrixFC<int>> pivots_;
};

}  // namespace AMath::Opt
