#pragma once
/// Predictor-corrector continuation along the homotopy H(x, lambda) =
/// F(x) - lambda * F0, F0 = F(x0), from (x0, 1), where H vanishes, towards
/// lambda = 0. The curve's unknowns are the n problem unknowns and lambda as
/// unknown n, so the start values have n + 1 entries (lambda = 1; fill the
/// first n with SetStartValues). A run reports success only at a point where
/// the residual of F itself is within tolerance: a point that ends the path
/// with H, but not F, within tolerance is finished by a plain Newton solve.
/// Progress lines go to the "MATH" log channel.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "math/opt/NonLinEqSolverNewtonRaphson.h"

namespace AMath::Opt {

/// Tangent predictor, Newton corrector through the QR factors of the
/// augmented Jacobian [J, -F0], step length adapted from the angle between
/// tangents and the first corrector step.
class CNonLinEqSolverContinuationMethod : public CNonLinEqSolver {
 public:
  explicit CNonLinEqSolverContinuationMethod(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverContinuationMethod() override;

  bool Solve() override;
  /// QR = [J, -F0]^T factorised without pivoting ((n+1) x n, tau n); fails
  /// when fewer than n diagonal entries of R exceed 1e-12 in magnitude.
  virtual bool FactorizeAugmentedJacobian(const LinAlg::MatrixFC<double>& jacobian, const LinAlg::MatrixFC<double>& f0,
                                          LinAlg::MatrixFC<double>& qr, LinAlg::MatrixFC<double>& tau);
  /// The unit tangent t (n + 1 entries), oriented so that lambda moves towards 0.
  virtual bool Tangent(LinAlg::MatrixFC<double>& qr, LinAlg::MatrixFC<double>& tau, double lambda,
                       LinAlg::MatrixFC<double>& t);
  /// The minimum-norm correction c (n + 1 entries) with [J, -F0] * c = r.
  virtual bool CorrectorStep(LinAlg::MatrixFC<double>& qr, LinAlg::MatrixFC<double>& tau,
                             const LinAlg::MatrixFC<double>& r, LinAlg::MatrixFC<double>& c);
  /// Scales c so that subtracting it keeps lambda within [0, 1]; true when it did.
  virtual bool LimitCorrector(double h, double lambda, LinAlg::MatrixFC<double>& c);

  void SetStep(double h) { h_ = h; }
  void SetNominalDistance(double distance) { nominalDistance_ = distance; }
  /// In radians.
  void SetNominalAngle(double angle) { nominalAngle_ = angle; }
  void SetIterationLimit(uint64_t limit) { iterationLimit_ = limit; }
  void SetCorrectorLimit(uint64_t limit) { correctorLimit_ = limit; }
  void SetFinalLambda(double lambda) { finalLambda_ = lambda; }
  double GetStep() const { return h_; }
  uint64_t GetIterationLimit() const { return iterationLimit_; }
  double GetFinalLambda() const { return finalLambda_; }

 protected:
  /// The working vectors and factors of one run: o the current point, p the
  /// predicted or corrected one, the QR factors at p and a copy of those at o.
  struct Path {
    explicit Path(size_t n)
        : o(n + 1, size_t{1}, 0.0),
          p(n + 1, size_t{1}, 0.0),
          q(n + 1, size_t{1}, 0.0),
          t(n + 1, size_t{1}, 0.0),
          t2(n + 1, size_t{1}, 0.0),
          c(n + 1, size_t{1}, 0.0),
          c2(n + 1, size_t{1}, 0.0),
          e(n, size_t{1}, 0.0),
          hq(n, size_t{1}, 0.0),
          qr(n + 1, n, 0.0),
          tau(std::max<size_t>(n, 1), size_t{1}, 0.0),
          qrAtO(qr),
          tauAtO(tau) {}
    LinAlg::MatrixFC<double> o, p, q, t, t2, c, c2, e, hq, qr, tau, qrAtO, tauAtO;
    double err = 0.0;
    /// Keeps the factors of the current point o, for a retry from it.
    void SaveFactors() {
      qrAtO.AssignValues(qr);
      tauAtO.AssignValues(tau);
    }
    void RestoreFactors() {
      qr.AssignValues(qrAtO);
      tau.AssignValues(tauAtO);
    }
  };
  /// How a stage of the path ended: the solve failed, it is solved, or the
  /// path goes on.
  enum class Outcome { Failed, Solved, GoOn };
  enum class EndSolver { Newton, GoldenSection };

  /// Evaluates F0 at the start values, stops when it is within tolerance,
  /// and configures the correctors.
  Outcome Start(Path& path);
  /// H at the point y into h; false (with the error value) when F fails.
  bool CalcHomotopy(const LinAlg::MatrixFC<double>& y, LinAlg::MatrixFC<double>& h);
  /// Evaluates and factorises the augmented Jacobian at the problem's unknowns.
  bool FactorizeHere(Path& path);
  /// Moves the path to the accepted point p: H there, Finish when it is
  /// within tolerance near lambda 0, else the factors at p, saved.
  Outcome AcceptPoint(Path& path, uint64_t iterationsLeft);
  /// Success at y when F(y) is within tolerance, else a plain Newton solve from y.
  bool Finish(const LinAlg::MatrixFC<double>& y, uint64_t iterations);
  /// The end game after the step fell below the minimum step (or the limit).
  bool EndGame(const LinAlg::MatrixFC<double>& y, const char* text, EndSolver kind, uint64_t iterations,
               bool limitReached);
  bool RunEndSolver(const LinAlg::MatrixFC<double>& y, EndSolver kind, uint64_t iterations);
  /// The tangent predictor with correctors at fixed lambda, constant or
  /// adapted step (the constant-step and relaxed-Newton variants).
  bool SolveWithCorrectors(bool adaptStep);
  /// The correctors at fixed lambda p[n] from p; p receives their result.
  bool RunCorrectors(LinAlg::MatrixFC<double>& p);
  void LogStep(double alpha, double delta, double kappa, double f, double h, const Path& path);
  /// The deceleration factor from the angle and the first corrector step.
  double CalcDeceleration(double alpha, double delta) const;
  /// The angle between two unit vectors.
  static double Angle(const LinAlg::MatrixFC<double>& a, const LinAlg::MatrixFC<double>& b);
  /// Takes the problem's unknowns into the first n entries of y.
  void TakeUnknowns(LinAlg::MatrixFC<double>& y) const;

  double h_ = 0.01;
  double nominalDistance_ = 0.1;
  double nominalAngle_ = 1.0;
  uint64_t iterationLimit_ = 100;
  uint64_t correctorLimit_ = 25;
  double finalLambda_ = 1e-5;
  /// The fixed-lambda equation and its two correctors (variants only).
  std::unique_ptr<CNonLinContinuationEq> equation_;
  std::unique_ptr<CNonLinEqSolverNewtonRaphsonBase> first_;
  std::unique_ptr<CNonLinEqSolverNewtonRaphsonBase> second_;

 private:
  /// The Newton corrector along the normal plane from the predicted point.
  bool CorrectAlongNormal(Path& path, double h);

  /// The orthogonal factor Q that Tangent forms, (n+1) x (n+1).
  LinAlg::MatrixFC<double> qWork_;
};

/// Constant step 0.2; golden-section Newton corrector at fixed lambda with
/// steepest descent as fall-back.
class CNonLinEqSolverContinuationMethodConstStep : public CNonLinEqSolverContinuationMethod {
 public:
  explicit CNonLinEqSolverContinuationMethodConstStep(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverContinuationMethodConstStep() override;
  bool Solve() override;
};

/// Step 0.01 adapted as in the adaptive method; relaxed Newton corrector at
/// fixed lambda with steepest descent as fall-back.
class CNonLinEqSolverContinuationMethodNewtonGSS : public CNonLinEqSolverContinuationMethod {
 public:
  explicit CNonLinEqSolverContinuationMethodNewtonGSS(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverContinuationMethodNewtonGSS() override;
  bool Solve() override;
};

/// Lambda lowered by a constant 0.8, golden-section Newton corrector, the
/// decrement halved after each corrector failure.
class CNonLinEqSolverContinuationMethodConstRoughStep : public CNonLinEqSolverContinuationMethod {
 public:
  explicit CNonLinEqSolverContinuationMethodConstRoughStep(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverContinuationMethodConstRoughStep() override;
  bool Solve() override;
};

}  // namespace AMath::Opt
