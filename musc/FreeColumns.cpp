/*
 * Splits the free columns out of A x = b by a column-pivoted QR factorization. The constructor
 * applies Q^T to the other columns and to b, and the rows below the numerical rank become the
 * reduced system. Recover and Multipliers carry results for that system back through the stored
 * factor and rank.
 */
#include "musc/FreeColumns.h"

#include <algorithm>
#include <cmath>

namespace AMusc::detail {

CFreeColumnElimination::CFreeColumnElimination(const V& A, const V& b, const std::vector<int>& free,
                                               const std::vector<int>& rest)
    : free_(free), rest_(rest) {
  const int m = A.GetRows(), f = static_cast<int>(free.size()), s = static_cast<int>(rest.size());
  const int reflectors = std::min(m, f);
  factor_ = V(m, f, 0.0);
  restRotated_ = V(m, s, 0.0);
  rhsRotated_ = b;
  tau_ = V(std::max(reflectors, 1), 1, 0.0);
  pivots_ = AMath::LinAlg::MatrixFC<int>(std::max(f, 1), 1, 0);
  for (int j = 0; j < f; ++j)
    for (int i = 0; i < m; ++i) factor_(i, j) = A(i, free[j]);
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < m; ++i) restRotated_(i, j) = A(i, rest[j]);
  if (reflectors > 0) {
    factor_.Geqp3(pivots_, tau_);
    if (s > 0) factor_.Ormqr(tau_, restRotated_, 'L', 'T', m, s, reflectors);
    factor_.Ormqr(tau_, rhsRotated_, 'L', 'T', m, 1, reflectors);
    // Pivoting makes the diagonal fall in magnitude, so the first entry at or below the threshold
    // ends the rank: a leading 1e4 gives 1e-8, a leading 0.01 still 1e-12.
    const double scale = std::max(1.0, std::fabs(factor_(0, 0)));
    while (rank_ < reflectors && std::fabs(factor_(rank_, rank_)) > 1e-12 * scale) ++rank_;
  }
  const int left = m - rank_;
  ReducedMatrix = V(left, s, 0.0);
  ReducedRhs = V(left, 1, 0.0);
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < left; ++i) ReducedMatrix(i, j) = restRotated_(rank_ + i, j);
  for (int i = 0; i < left; ++i) ReducedRhs[i] = rhsRotated_[rank_ + i];
}

void CFreeColumnElimination::Recover(const V& xRest, V& x) const {
  const int s = static_cast<int>(rest_.size());
  for (int j = 0; j < s; ++j) x[rest_[j]] = xRest[j];
  // Free columns beyond the rank keep this zero, so the back substitution can leave them out.
  for (const int column : free_) x[column] = 0.0;
  // R11 z = (Q^T (b - S x_S)) in its first `rank` rows, by back substitution.
  std::vector<double> z(rank_, 0.0);
  for (int i = rank_ - 1; i >= 0; --i) {
    double sum = rhsRotated_[i];
    for (int j = 0; j < s; ++j) sum -= restRotated_(i, j) * xRest[j];
    for (int j = i + 1; j < rank_; ++j) sum -= factor_(i, j) * z[j];
    z[i] = sum / factor_(i, i);
  }
  // Pivots count from 1: a first pivot of 3 sends z[0] to free_[2].
  for (int i = 0; i < rank_; ++i) x[free_[pivots_[i] - 1]] = z[i];
}

void CFreeColumnElimination::Multipliers(const V& yReduced, V& y) const {
  const int m = factor_.GetRows();
  y.ResizeAndFill(m, 1, 0.0);
  // The zeros left in the first rank_ rows make Q y orthogonal to the free columns, up to the
  // neglected pivots.
  for (int i = rank_; i < m; ++i) y[i] = yReduced[i - rank_];
  const int reflectors = std::min(m, static_cast<int>(free_.size()));
  if (reflectors > 0) factor_.Ormqr(tau_, y, 'L', 'N', m, 1, reflectors);
}

}  // namespace AMusc::detail
