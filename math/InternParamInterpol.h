#pragma once
/// Interpolating curves over an internal parameter u: the points (T[k],
/// data(k, :)) are control points, so the parameter is one more coordinate of
/// the curve, T(u) = sum B_k(u) T[k] and x(u) = sum B_k(u) data(k, :). Setting
/// a parameter t searches the u with T(u) = t.

#include <vector>

#include "math/InterpolFunction.h"

/// Base of the Bezier and B-spline curves: the inverse parametrisation and
/// the chain rule from derivatives in u to derivatives in t.
class AInternParamInterpolFunction : public AInterpolFunction {
 public:
  AInternParamInterpolFunction(int n, const double* T, const double* data, int m, double u0, double u1);

  /// Finds u with |T(u) - t| <= 1e-12 (T[N-1] - T[0]), starting from the u
  /// found last: regula falsi to 1 %, then Newton steps with back-tracking,
  /// and bisection where Newton stalls (a difference slope across a kink of
  /// the curve). False outside the range. On success the parameter held is
  /// T(u).
  bool SetParameter(double t) override;
  /// Order 0: x(u); 1: x'/T'; 2: x''/T'^2 - T'' x'/T'^3; other orders false.
  bool GetOutput(double* out, int order) override;

  /// The internal parameter where the curve is evaluated.
  double GetInternalParameter() const { return u_; }

 protected:
  /// Moves the curve to u (a subclass may nudge it); false when it cannot.
  virtual bool SetInternalParameter(double u) = 0;
  /// The order-th derivative in u of T(u) into *parameter and of x(u) into
  /// values, at the current u.
  virtual bool EvaluateInternal(double* parameter, double* values, int order) = 0;

  /// Where the search for t starts: the u held (the middle when it is
  /// outside the curve).
  virtual double StartParameter(double t) const;

  double u_;
  double u1_;
  double u0_;
  double middle_;
  double span_;
  std::vector<double> scratch_;  // m values

 private:
  /// The innermost u below and above the solution seen so far, with T(u) - t.
  struct Bracket {
    double uLow, rLow, uHigh, rHigh;
  };

  /// T(u) - t after moving the curve to u; false when the curve fails.
  bool Residual(double u, double t, double& r);
  /// The same, narrowing the bracket.
  bool Residual(double u, double t, double& r, Bracket& bracket);
  /// Regula falsi to 1 %, then Newton; false when it stalls.
  bool FindByNewton(double t, double& u, double& r, Bracket& bracket);
  /// Halves the bracket down to the tolerance; false when u runs out of digits.
  bool FindByBisection(double t, double& u, double& r, Bracket& bracket);
};

/// The Bezier curve of degree N - 1 over u in [0, 1] (Bernstein basis; terms
/// below 1e-12 are skipped).
class ABezierInterpol : public AInternParamInterpolFunction {
 public:
  ABezierInterpol(int n, const double* T, const double* data, int m);

 protected:
  bool SetInternalParameter(double u) override;
  bool EvaluateInternal(double* parameter, double* values, int order) override;

 private:
  /// C(order, j) for j = 0 ... order, kept once built.
  const std::vector<double>& GetLeibnizRow(int order);

  std::vector<double> binomial_;    // C(N-1, k)
  std::vector<double> upPowers_;    // u^k, zero beyond the negligible terms
  std::vector<double> downPowers_;  // (1 - u)^(N-1-k), likewise
  std::vector<std::vector<double>> leibniz_;
};

/// The clamped B-spline curve of order k (degree k - 1) over u in
/// [0, N - k + 1] with integer knots 0 (k times), 1, ..., N - k + 1 (k times).
class ABsplineInterpol : public AInternParamInterpolFunction {
 public:
  /// 2 <= k <= N: an order-1 spline is a step function, which no parameter
  /// search can invert.
  ABsplineInterpol(int n, const double* T, const double* data, int k, int m);

  int GetOrder() const { return k_; }

 protected:
  bool SetInternalParameter(double u) override;
  bool EvaluateInternal(double* parameter, double* values, int order) override;
  /// T(u) is close to the line through the points (Greville abscissa of
  /// control point j, T[j]): its value at t, so that a jump across many
  /// points costs no more Newton steps than a small one.
  double StartParameter(double t) const override;

 private:
  /// Fills derivatives_ with the derivatives 0 ... order of the k basis
  /// functions that are non-zero in the knot interval of u; rows above the
  /// degree are zero. Kept until u moves.
  void EvaluateBasis(int order);
  double& Derivative(int d, int j) { return derivatives_[d * k_ + j]; }

  int k_;
  std::vector<double> knots_;
  std::vector<double> greville_;  // one per control point
  int end_;
  int first_ = 0;                     // the first basis function that is non-zero at u
  int evaluated_ = -1;                // the highest derivative order held for u
  std::vector<double> derivatives_;   // (order + 1) x k
  std::vector<double> triangle_;      // k x k: basis functions and knot differences
  std::vector<double> left_, right_;  // k each
  std::vector<double> rows_;          // 2 x k: coefficients of the derivatives
};
