/*
 * Prepares the data that the recruitment criteria share and offers small queries on it. Load
 * copies the model's equations, weights and bounds, compresses the linear and cone constraints
 * into sparse rows, and stacks equality constraints under the equilibrium equations when there are
 * any. The constructor goes through Load as well, so a renewed criterion ends up with the same
 * fields as a new one. A separate function rescales a problem whose weights differ widely.
 */
#include "musc/MuscleRecruitment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "musc/CcsBuilder.h"

namespace AMusc {

namespace {

using V = CMuscleRecruitment::V;

/// The rows of `constraints` as a compressed matrix with n columns, and
/// their right-hand sides, into the storage held where it fits.
void BuildRows(detail::CcsBuilder& builder, const std::vector<CLinearConstraint>& constraints,
               const std::vector<CConeConstraint>* cones, int n,
               std::unique_ptr<AMath::LinAlg::MatrixCCS<double>>& rows, std::unique_ptr<V>& rhs) {
  // Summed as size_t and narrowed by CheckedIndex, so an oversized row count is caught before it
  // is used as an int.
  size_t count = constraints.size();
  if (cones)
    for (const CConeConstraint& cone : *cones) count += static_cast<size_t>(cone.Angles.GetNumberOfElements());
  const int numRows = AMath::LinAlg::CheckedIndex(count);
  builder.Restart(numRows, n);
  if (!rhs) rhs = std::make_unique<V>();
  rhs->ResizeAndFill(numRows, 1, 0.0);
  int row = 0;
  for (const CLinearConstraint& constraint : constraints) {
    for (int e = 0; e < constraint.Indices.GetNumberOfElements(); ++e)
      builder.Add(row, constraint.Indices[e], constraint.Coefficients[e]);
    (*rhs)[row++] = constraint.Rhs;
  }
  if (cones) {
    // Each angle of a cone becomes one linear inequality over the cone's three unknowns, and
    // HalfPlane writes its right-hand side directly. With two linear constraints and one cone of
    // eight angles, rows 0 and 1 are linear and rows 2 to 9 belong to the cone.
    for (const CConeConstraint& cone : *cones) {
      for (int a = 0; a < cone.Angles.GetNumberOfElements(); ++a) {
        double coefficients[3];
        cone.HalfPlane(cone.Angles[a], coefficients, (*rhs)[row]);
        for (int j = 0; j < 3; ++j) builder.Add(row, cone.Indices[j], coefficients[j]);
        ++row;
      }
    }
  }
  if (!rows) rows = std::make_unique<AMath::LinAlg::MatrixCCS<double>>();
  builder.BuildInto(*rows);
}

}  // namespace

bool IsSolverSuccess(const t_ErrVal& status) {
  return status.IsEmpty() || status.IsSameAs(AMath::SolverErr::CvxNearlyOptimal());
}

// For W = (2, 0), A = (1, 1) and b = 4, column starts as (0.5, 1), the largest coefficient is 1
// and tau is 4. Column becomes (2, 4), the equation is divided by 4, and 0.5 v0 + v1 = 1 remains.
void ScalePolynomialProblem(const V& W, const V& A, const V& b, std::vector<double>& column, V& scaledA, V& scaledB) {
  const int n = W.GetRows(), p = A.GetRows();
  column.assign(static_cast<size_t>(n), 1.0);
  for (int i = 0; i < n; ++i)
    if (W[i] > 0.0 && std::isfinite(W[i])) column[static_cast<size_t>(i)] = 1.0 / W[i];
  // The largest coefficient of equation r over the unknowns as column scales them.
  const auto largest = [&](int r) {
    // Reads column by reference, so the calls in the last loop already include tau, unlike those
    // that determine it.
    double value = 0.0;
    for (int i = 0; i < n; ++i) value = std::max(value, std::fabs(A(r, i)) * column[static_cast<size_t>(i)]);
    return value;
  };
  // tau: the size of the weighted unknowns that meet the equations, from
  // each equation's right-hand side over its largest weighted coefficient.
  double tau = 0.0;
  for (int r = 0; r < p; ++r)
    if (const double l = largest(r); l > 0.0) tau = std::max(tau, std::fabs(b[r]) / l);
  // tau stays 0 when the right-hand sides are all zero or no equation has a usable coefficient.
  // Scaling by it would wipe out the columns, so 1 takes its place.
  if (!(tau > 0.0) || !std::isfinite(tau)) tau = 1.0;
  for (double& c : column) c *= tau;
  scaledA = V(p, n, 0.0);
  scaledB = V(p, 1, 0.0);
  for (int r = 0; r < p; ++r) {
    const double l = largest(r);
    // An equation without coefficients keeps the factor 1, which avoids a division by zero.
    const double row = l > 0.0 ? 1.0 / l : 1.0;
    for (int i = 0; i < n; ++i) scaledA(r, i) = A(r, i) * column[static_cast<size_t>(i)] * row;
    scaledB[r] = b[r] * row;
  }
}

CMuscleRecruitment::CMuscleRecruitment(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                                       const V& ubValues, const I& ubIndices)
    : Model(model), rowBuilder_(std::make_unique<detail::CcsBuilder>(0, 0)) {
  Load(W, lbValues, lbIndices, ubValues, ubIndices);
}

void CMuscleRecruitment::Load(const V& W, const V& lbValues, const I& lbIndices, const V& ubValues,
                              const I& ubIndices) {
  // Both model matrices are dereferenced unchecked and must be set before a criterion is built or
  // renewed.
  const AMath::LinAlg::MatrixFR<double>& C = *Model->EquilibriumMatrix;
  const AMath::LinAlg::MatrixFR<double>& d = *Model->EquilibriumRhs;
  // The model's matrices are row-major, the criteria's column-major.
  EquilibriumMatrix.SetSize(C.GetRows(), C.GetCols());
  for (int r = 0; r < C.GetRows(); ++r)
    for (int c = 0; c < C.GetCols(); ++c) EquilibriumMatrix(r, c) = C(r, c);
  EquilibriumRhs.SetSize(d.GetRows(), d.GetCols());
  for (int r = 0; r < d.GetRows(); ++r)
    for (int c = 0; c < d.GetCols(); ++c) EquilibriumRhs(r, c) = d(r, c);
  Weights.CopyFrom(W);
  LowerBoundValues.CopyFrom(lbValues);
  UpperBoundValues.CopyFrom(ubValues);
  LowerBoundIndices.CopyFrom(lbIndices);
  UpperBoundIndices.CopyFrom(ubIndices);
  Solution.ResizeAndFill(Model->NumUnknowns, 1, 0.0);
  const int n = Model->NumUnknowns, m = EquilibriumMatrix.GetRows();
  BuildRows(*rowBuilder_, Model->InequalityConstraints, &Model->ConeConstraints, n, InequalityRows, InequalityRowsRhs);
  BuildRows(*rowBuilder_, Model->EqualityConstraints, nullptr, n, EqualityRows, EqualityRowsRhs);
  const int e = EqualityRows->GetRows();
  // Resetting matters on a renewal: a stacked system left from an earlier step would otherwise
  // still be chosen by EquationMatrix and EquationRhs.
  if (e == 0) {
    StackedMatrix.reset();
    StackedRhs.reset();
    return;
  }
  const int stacked = AMath::LinAlg::CheckedIndex(static_cast<size_t>(m) + static_cast<size_t>(e));
  if (!StackedMatrix) StackedMatrix = std::make_unique<V>();
  if (!StackedRhs) StackedRhs = std::make_unique<V>();
  // The zero fill is needed because only the stored entries of the equality rows are written
  // below. With m = 6 and two equalities the system has 8 rows, and equality 1 lands in row 7.
  StackedMatrix->ResizeAndFill(stacked, n, 0.0);
  StackedRhs->ResizeAndFill(stacked, 1, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) (*StackedMatrix)(i, j) = EquilibriumMatrix(i, j);
  for (int j = 0; j < n; ++j)
    for (int p = EqualityRows->GetColStarts()[j]; p < EqualityRows->GetColStarts()[j + 1]; ++p)
      (*StackedMatrix)(m + EqualityRows->GetRowIndices()[p], j) = EqualityRows->GetValues()[p];
  for (int i = 0; i < m; ++i) (*StackedRhs)[i] = EquilibriumRhs[i];
  for (int i = 0; i < e; ++i) (*StackedRhs)[m + i] = (*EqualityRowsRhs)[i];
}

CMuscleRecruitment::~CMuscleRecruitment() = default;

bool CMuscleRecruitment::MuscleExceedsUpperBound() const {
  for (int k = 0; k < UpperBoundIndices.GetNumberOfElements(); ++k) {
    const int u = UpperBoundIndices[k];
    // The list place k selects the bound and the unknown u the value. The comparison is strict and
    // has no tolerance: a muscle exactly at its bound does not count, one slightly above does.
    if (IsMuscle(u) && Solution[u] > UpperBoundValues[k]) return true;
  }
  return false;
}

V CMuscleRecruitment::MuscleWeights() const {
  V weights(Model->NumUnknowns, 1, 0.0);
  for (int i = 0; i < Model->NumUnknowns; ++i) weights[i] = IsMuscle(i) ? 1.0 : 0.0;
  return weights;
}

// The first pass counts to size the outputs, the second fills them in list order. Entries for
// unknowns 1, 4 and 6 with 4 a muscle give 1 and 6; if all are muscles, both outputs are empty.
void CMuscleRecruitment::NonMuscleUpperBounds(V& values, I& indices) const {
  int count = 0;
  for (int k = 0; k < UpperBoundIndices.GetNumberOfElements(); ++k) count += !IsMuscle(UpperBoundIndices[k]);
  values = V(count, 1, 0.0);
  indices = I(count, 1, 0);
  count = 0;
  for (int k = 0; k < UpperBoundIndices.GetNumberOfElements(); ++k) {
    if (IsMuscle(UpperBoundIndices[k])) continue;
    values[count] = UpperBoundValues[k];
    indices[count++] = UpperBoundIndices[k];
  }
}

}  // namespace AMusc
