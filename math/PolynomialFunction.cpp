/*
 * Evaluates m_ polynomials of b_ coefficients each, lowest power first, or a derivative of them.
 * Setting the parameter only marks the powers as stale; GetOutput rebuilds them when needed.
 */
#include "math/PolynomialFunction.h"

APolynomialFunction::APolynomialFunction(int m, int b, const double* coefficients)
    : m_(m), b_(b), coefficients_(coefficients), powers_(b > 0 ? b : 0) {}

bool APolynomialFunction::SetParameter(double x) {
  x_ = x;
  powersValid_ = false;
  return true;
}

bool APolynomialFunction::SetInput(const double* x, int inputIndex) {
  if (inputIndex != 0) return false;
  return SetParameter(x[0]);
}

bool APolynomialFunction::GetOutput(double* out, int order) {
  if (order < 0) return false;
  if (!powersValid_) {
    for (int j = 0; j < b_; ++j) powers_[j] = j == 0 ? 1.0 : powers_[j - 1] * x_;
    powersValid_ = true;
  }
  // The table grows with the highest order asked for and stays.
  while (static_cast<int>(derivativeTable_.size()) <= order) {
    const int d = static_cast<int>(derivativeTable_.size());
    std::vector<double> row(b_, 0.0);
    // Builds on the row before: for the cubic term the factors are 1, then 3, then 2 * 3 = 6.
    for (int j = d; j < b_; ++j) row[j] = d == 0 ? 1.0 : (j - d + 1) * derivativeTable_[d - 1][j];
    derivativeTable_.push_back(std::move(row));
  }
  const std::vector<double>& factors = derivativeTable_[order];
  for (int i = 0; i < m_; ++i) {
    double sum = 0.0;
    // From order b_ upwards no term is left and the output is 0.
    for (int j = order; j < b_; ++j) sum += coefficients_[j + i * b_] * powers_[j - order] * factors[j];
    out[i] = sum;
  }
  return true;
}
