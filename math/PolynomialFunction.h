#pragma once
/// A polynomial with several outputs, evaluated with derivatives of any
/// order: output i is sum_j c[j + i b] x^j (ascending powers).

#include <vector>

#include "math/AFunction.h"

/// The polynomial of m outputs with b coefficients each; borrows the
/// coefficients, which must stay unchanged and in place.
class APolynomialFunction : public AFunction {
 public:
  APolynomialFunction(int m, int b, const double* coefficients);

  /// Always true; the powers are rebuilt on the next output.
  bool SetParameter(double x);
  double GetParameter() const { return x_; }
  /// Input 0 only.
  bool SetInput(const double* x, int inputIndex) override;
  /// The order-d derivative sum_{j >= d} c_j j!/(j-d)! x^(j-d); false for d < 0.
  bool GetOutput(double* out, int order) override;
  int GetOutputCount() const override { return m_; }

 private:
  int m_;
  int b_;
  const double* coefficients_;
  double x_ = 0.0;
  std::vector<double> powers_;
  bool powersValid_ = false;
  /// Row d holds j!/(j-d)! for j = 0 ... b-1 (0 for j < d).
  std::vector<std::vector<double>> derivativeTable_;
};
