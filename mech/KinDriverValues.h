#pragma once
/// The prescribed values d(t), d'(t) and d''(t) of the closed-form kinematic
/// drivers, one number per driven component. Order 0 is the value, 1 its
/// time derivative, 2 the second. Nothing here allocates once configured, so
/// the drivers can run them at every time step.

#include <vector>

namespace AMech {

/// Constant acceleration: (a/2 t + v) t + p and its derivatives; p, v and a
/// hold one number per component.
void SimpleDriverValues(const double* p, const double* v, const double* a, int components, double t, int order,
                        double* out);

/// One polynomial per component: coef holds components rows of m
/// coefficients, row-major, column k multiplying t^k.
void PolynomialDriverValues(const double* coef, int components, int m, double t, int order, double* out);

/// The three forms of a Fourier series (the values of the script
/// enumeration).
enum class FourierSeriesType { CosSin = 0, Cos = 1, Sin = 2 };

/// One Fourier series per component over the harmonics j w t, j = 0 .. n-1:
///   CosSin: sum a_j cos(j w t) + b_j sin(j w t)
///   Cos:    sum a_j cos(j w t + b_j)
///   Sin:    sum a_j sin(j w t + b_j)
/// The harmonics of one t are computed once and serve every component and
/// all three orders.
class CFourierDriverValues {
 public:
  /// a and b hold components rows of n terms, row-major; w is the angular
  /// frequency. Allocates; the evaluations do not.
  void Configure(FourierSeriesType type, double w, const double* a, const double* b, int components, int n);
  void Evaluate(double t, int order, double* out);

 private:
  void SetTime(double t);

  FourierSeriesType type_ = FourierSeriesType::CosSin;
  double w_ = 0.0;
  int components_ = 0;
  int n_ = 0;
  /// Each term as a cos(x) + b sin(x) with x = j w t: the phase forms
  /// expanded once.
  std::vector<double> cosCoef_, sinCoef_;
  /// cos and sin of j w t for the time held.
  std::vector<double> cos_, sin_;
  double t_ = 0.0;
  bool timeSet_ = false;
};

}  // namespace AMech
