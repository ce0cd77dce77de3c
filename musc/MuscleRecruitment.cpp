#include "musc/MuscleRecruitment.h"

#include "math/opt/SolverErrVal.h"
#include "musc/CcsBuilder.h"

namespace AMusc {

namespace {

using V = CMuscleRecruitment::V;

/// The rows of `constraints` as a compressed matrix with n columns, and
/// their right-hand sides.
void BuildRows(const std::vector<CLinearConstraint>& constraints, const std::vector<CConeConstraint>* cones, int n,
               std::unique_ptr<AMath::LinAlg::MatrixCCS<double>>& rows, std::unique_ptr<V>& rhs) {
  size_t count = constraints.size();
  if (cones)
    for (const CConeConstraint& cone : *cones) count += static_cast<size_t>(cone.Angles.GetNumberOfElements());
  const int numRows = AMath::LinAlg::CheckedIndex(count);
  detail::CcsBuilder builder(numRows, n);
  rhs = std::make_unique<V>(numRows, 1, 0.0);
  int row = 0;
  for (const CLinearConstraint& constraint : constraints) {
    for (int e = 0; e < constraint.Indices.GetNumberOfElements(); ++e)
      builder.Add(row, constraint.Indices[e], constraint.Coefficients[e]);
    (*rhs)[row++] = constraint.Rhs;
  }
  if (cones) {
    for (const CConeConstraint& cone : *cones) {
      for (int a = 0; a < cone.Angles.GetNumberOfElements(); ++a) {
        double coefficients[3];
        cone.HalfPlane(cone.Angles[a], coefficients, (*rhs)[row]);
        for (int j = 0; j < 3; ++j) builder.Add(row, cone.Indices[j], coefficients[j]);
        ++row;
      }
    }
  }
  rows = std::make_unique<AMath::LinAlg::MatrixCCS<double>>(builder.Build());
}

}  // namespace

bool IsSolverSuccess(const t_ErrVal& status) {
  return status.IsEmpty() || status.IsSameAs(AMath::SolverErr::CvxNearlyOptimal());
}

CMuscleRecruitment::CMuscleRecruitment(CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices,
                                       const V& ubValues, const I& ubIndices)
    : Model(model),
      EquilibriumMatrix(*model->EquilibriumMatrix),
      EquilibriumRhs(*model->EquilibriumRhs),
      Weights(W),
      LowerBoundValues(lbValues),
      UpperBoundValues(ubValues),
      LowerBoundIndices(lbIndices),
      UpperBoundIndices(ubIndices),
      Solution(model->NumUnknowns, 1, 0.0) {
  const int n = model->NumUnknowns, m = EquilibriumMatrix.GetRows();
  BuildRows(model->InequalityConstraints, &model->ConeConstraints, n, InequalityRows, InequalityRowsRhs);
  BuildRows(model->EqualityConstraints, nullptr, n, EqualityRows, EqualityRowsRhs);
  const int e = EqualityRows->GetRows();
  if (e > 0) {
    const int stacked = AMath::LinAlg::CheckedIndex(static_cast<size_t>(m) + static_cast<size_t>(e));
    StackedMatrix = std::make_unique<V>(stacked, n, 0.0);
    StackedRhs = std::make_unique<V>(stacked, 1, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) (*StackedMatrix)(i, j) = EquilibriumMatrix(i, j);
    for (int j = 0; j < n; ++j)
      for (int p = EqualityRows->GetColStarts()[j]; p < EqualityRows->GetColStarts()[j + 1]; ++p)
        (*StackedMatrix)(m + EqualityRows->GetRowIndices()[p], j) = EqualityRows->GetValues()[p];
    for (int i = 0; i < m; ++i) (*StackedRhs)[i] = EquilibriumRhs[i];
    for (int i = 0; i < e; ++i) (*StackedRhs)[m + i] = (*EqualityRowsRhs)[i];
  }
}

CMuscleRecruitment::~CMuscleRecruitment() = default;

bool CMuscleRecruitment::MuscleExceedsUpperBound() const {
  for (int k = 0; k < UpperBoundIndices.GetNumberOfElements(); ++k) {
    const int u = UpperBoundIndices[k];
    if (IsMuscle(u) && Solution[u] > UpperBoundValues[k]) return true;
  }
  return false;
}

V CMuscleRecruitment::MuscleWeights() const {
  V weights(Model->NumUnknowns, 1, 0.0);
  for (int i = 0; i < Model->NumUnknowns; ++i) weights[i] = IsMuscle(i) ? 1.0 : 0.0;
  return weights;
}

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
