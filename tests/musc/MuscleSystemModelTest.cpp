// How the criteria's common base reads the model: the constraint rows it
// builds (cones as half-planes) and the stacked equations.
#include <gtest/gtest.h>

#include <cmath>

#include "musc/MuscleRecruitmentDense.h"
#include "tests/musc/RecruitmentTestModel.h"

namespace osmira::test {
namespace {

using AMath::LinAlg::MatrixFC;

/// A value of the compressed matrix, 0 where nothing is stored.
double At(const AMath::LinAlg::MatrixCCS<double>& M, int row, int col) {
  for (int e = M.GetColStarts()[col]; e < M.GetColStarts()[col + 1]; ++e)
    if (M.GetRowIndices()[e] == row) return M.GetValues()[e];
  return 0.0;
}

std::unique_ptr<AMusc::CMuscleRecruitmentPolynomial> Criterion(CTestMuscleSystemModel& model) {
  const BoundLists b = MakeBounds({}, {});
  return std::make_unique<AMusc::CMuscleRecruitmentPolynomial>(&model, MatrixFC<double>(4, 1, 1.0), b.lbValues,
                                                               b.lbIndices, b.ubValues, b.ubIndices, 2.0, 1e-6);
}

TEST(MuscleRecruitment, ConeBecomesOneRowPerAngleAfterTheInequalities) {
  CTestMuscleSystemModel model({3, 1, 2, 2}, 1, {1.0, 1.0, 0.0, 0.0}, {1.0});
  model.AddInequality({0}, {2.0}, 0.5);
  AMusc::CConeConstraint cone;
  cone.Indices = MatrixFC<int>(3, 1, 0);
  cone.Indices[0] = 1, cone.Indices[1] = 2, cone.Indices[2] = 3;
  cone.Transform = MatrixFC<double>(3, 3, 0.0);
  cone.Transform(0, 0) = 0.5, cone.Transform(1, 1) = 1.0, cone.Transform(2, 2) = 2.0, cone.Transform(1, 0) = 0.25;
  cone.Offset = Column({0.1, 0.2, 0.3});
  cone.Angles = Column({0.0, M_PI / 3.0});
  model.ConeConstraints.push_back(cone);
  AMusc::CConeConstraint empty = cone;
  empty.Angles = MatrixFC<double>(0, 1, 0.0);
  model.ConeConstraints.push_back(empty);
  auto criterion = Criterion(model);
  const auto& G = *criterion->InequalityRows;
  const auto& h = *criterion->InequalityRowsRhs;
  ASSERT_EQ(G.GetRows(), 3);  // the empty angle list adds nothing
  ASSERT_EQ(G.GetCols(), 4);
  EXPECT_EQ(At(G, 0, 0), 2.0);
  EXPECT_EQ(h[0], 0.5);
  // cos(a) y1 + sin(a) y2 <= y0 with y = T (x1, x2, x3) + p, in the unknowns.
  for (int r = 0; r < 2; ++r) {
    const double a = r * M_PI / 3.0, c = std::cos(a), s = std::sin(a);
    EXPECT_NEAR(At(G, 1 + r, 1), c * 0.25 - 0.5, 1e-15);
    EXPECT_NEAR(At(G, 1 + r, 2), c * 1.0, 1e-15);
    EXPECT_NEAR(At(G, 1 + r, 3), s * 2.0, 1e-15);
    EXPECT_NEAR(h[1 + r], 0.1 - c * 0.2 - s * 0.3, 1e-15);
  }
  EXPECT_EQ(criterion->StackedMatrix, nullptr);
  EXPECT_EQ(criterion->EqualityRows->GetRows(), 0);
}

TEST(MuscleRecruitment, EqualityRowsAreStackedBelowTheEquations) {
  CTestMuscleSystemModel model({3, 3, 3, 1}, 2, {1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 3.0, 4.0}, {5.0, 6.0});
  model.AddEquality({0, 2}, {1.0, -1.0}, 0.25);
  auto criterion = Criterion(model);
  ASSERT_NE(criterion->StackedMatrix, nullptr);
  const MatrixFC<double>& S = *criterion->StackedMatrix;
  ASSERT_EQ(S.GetRows(), 3);
  EXPECT_EQ(S(0, 1), 2.0);
  EXPECT_EQ(S(1, 3), 4.0);
  EXPECT_EQ(S(2, 0), 1.0);
  EXPECT_EQ(S(2, 2), -1.0);
  EXPECT_EQ(S(2, 1), 0.0);
  EXPECT_EQ((*criterion->StackedRhs)[2], 0.25);
  // The base's own copy of C stays the model's, column-major.
  EXPECT_EQ(criterion->EquilibriumMatrix.GetRows(), 2);
  EXPECT_EQ(criterion->EquilibriumMatrix(1, 2), 3.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(criterion->Solution[i], 0.0);
}

}  // namespace
}  // namespace osmira::test
