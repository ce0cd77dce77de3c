// The polynomial criterion renewed from step to step of one model, with its
// storage and its solver's kept, against a criterion built afresh on a new
// model of the same step: the two must agree to the bit, also where the
// bounds, the constraint rows or the model's size change between steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "math/opt/CvxSolver.h"
#include "musc/MuscleRecruitmentSparse.h"
#include "tests/musc/RecruitmentTestModel.h"

namespace osmira::test {
namespace {

using AMath::LinAlg::MatrixFC;
using namespace AMusc;

/// One step of a run: muscles and one non-negative reaction, m equations.
struct Step {
  const char* name;
  int muscles;
  int equations;
  /// The load: scale times C x0 for a fixed x0 inside every bound and row.
  double scale;
  double power;
  /// Weight of muscle 0 (the others weigh 1).
  double weight;
  /// Muscle 0 keeps its upper bound of 1.
  bool firstUpper;
  /// The equality row x2 = x3.
  bool equality;
  /// The inequality row rowCoefficient x1 <= 0.6 (none for 0); with
  /// rowPair it is rowCoefficient (x1 + x4) <= 0.6.
  double rowCoefficient;
  bool rowPair;
};

struct Problem {
  std::vector<int> kinds;
  std::vector<double> C, d;
  MatrixFC<double> W;
  BoundLists bounds;
};

Problem MakeProblem(const Step& step, unsigned seed) {
  const int n = step.muscles + 1, m = step.equations;
  Problem p;
  p.kinds.assign(step.muscles, MuscleActivity);
  p.kinds.push_back(NonNegativeReaction);
  unsigned state = seed;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 16) & 0x7fff) / 32767.0;
  };
  p.C.resize(static_cast<size_t>(m) * n);
  for (double& c : p.C) c = 2.0 * next() - 1.0;
  std::vector<double> x0(n);
  for (double& x : x0) x = 0.05 + 0.25 * next();
  x0[1] = x0[4] = 0.05;
  x0[3] = x0[2];
  p.d.assign(m, 0.0);
  for (int r = 0; r < m; ++r)
    for (int j = 0; j < n; ++j) p.d[r] += step.scale * p.C[static_cast<size_t>(r) * n + j] * x0[j];
  p.W = MatrixFC<double>(n, 1, 1.0);
  p.W[0] = step.weight;
  std::vector<std::pair<int, double>> lower, upper;
  for (int j = 0; j < n; ++j) lower.emplace_back(j, 0.0);
  for (int j = step.firstUpper ? 0 : 1; j < step.muscles; ++j) upper.emplace_back(j, 1.0);
  p.bounds = MakeBounds(lower, upper);
  return p;
}

void SetRows(CTestMuscleSystemModel& model, const Step& step) {
  model.EqualityConstraints.clear();
  model.InequalityConstraints.clear();
  if (step.equality) model.AddEquality({2, 3}, {1.0, -1.0}, 0.0);
  if (step.rowCoefficient != 0.0 && step.rowPair)
    model.AddInequality({1, 4}, {step.rowCoefficient, step.rowCoefficient}, 0.6);
  else if (step.rowCoefficient != 0.0)
    model.AddInequality({1}, {step.rowCoefficient}, 0.6);
}

std::unique_ptr<CMuscleRecruitment> Criterion(CTestMuscleSystemModel& model, const Problem& p, const Step& step,
                                              bool renewed) {
  const BoundLists& b = p.bounds;
  if (renewed)
    return CMuscleRecruitmentPolynomial_sparse::Make(&model, p.W, b.lbValues, b.lbIndices, b.ubValues, b.ubIndices,
                                                     step.power, 1e-6, false, 1);
  return std::make_unique<CMuscleRecruitmentPolynomial_sparse>(&model, p.W, b.lbValues, b.lbIndices, b.ubValues,
                                                               b.ubIndices, step.power, 1e-6, false, 1);
}

TEST(RecruitmentRenewal, ARenewedCriterionSolvesEachStepAsANewOneToTheBit) {
  // In the order of a run: a step of the same pattern with a new load and
  // weight, new values in a bound row of G, another power, an upper bound
  // and then the equality row gone (G and A of other sizes), a row that
  // couples two unknowns (K no longer diagonal), another size of model,
  // and a step after that.
  const Step steps[] = {
      {"first", 8, 3, 1.0, 3.0, 1.0, true, true, 2.0, false},
      {"new load and weight", 8, 3, 2.5, 3.0, 2.0, true, true, 2.0, false},
      {"new row value", 8, 3, 2.0, 3.0, 2.0, true, true, 3.0, false},
      {"power 2", 8, 3, 2.0, 2.0, 2.0, true, true, 3.0, false},
      {"an upper bound dropped", 8, 3, 1.5, 3.0, 1.0, false, true, 3.0, false},
      {"the equality row dropped", 8, 3, 1.5, 3.0, 1.0, false, false, 3.0, false},
      {"a row over two unknowns", 8, 3, 1.5, 3.0, 1.0, false, false, 2.0, true},
      {"another size", 12, 4, 2.0, 3.0, 1.0, true, true, 2.0, false},
      {"the step after it", 12, 4, 2.2, 3.0, 1.5, true, true, 2.0, false},
  };
  const Step& first = steps[0];
  const Problem start = MakeProblem(first, 1u);
  CTestMuscleSystemModel kept(start.kinds, first.equations, start.C, start.d);
  ASSERT_NE(kept.RecruitmentStart, nullptr);
  const CMuscleRecruitment* previous = nullptr;
  unsigned seed = 1u;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Problem p = MakeProblem(step, seed++);
    kept.Pose(p.kinds, step.equations, p.C, p.d);
    SetRows(kept, step);
    // The new model starts where the run's model stands.
    CTestMuscleSystemModel fresh(p.kinds, step.equations, p.C, p.d);
    SetRows(fresh, step);
    *fresh.RecruitmentStart = *kept.RecruitmentStart;

    std::unique_ptr<CMuscleRecruitment> renewed = Criterion(kept, p, step, true);
    if (previous != nullptr) EXPECT_EQ(renewed.get(), previous) << "the kept criterion was not renewed";
    std::unique_ptr<CMuscleRecruitment> own = Criterion(fresh, p, step, false);
    const t_ErrVal status = renewed->Solve();
    ASSERT_TRUE(IsSolverSuccess(status));
    ASSERT_TRUE(own->Solve().IsSameAs(status));
    EXPECT_EQ(kept.RecruitmentStart->Started, fresh.RecruitmentStart->Started);
    EXPECT_EQ(kept.RecruitmentStart->Iterations, fresh.RecruitmentStart->Iterations);
    const int n = kept.NumUnknowns;
    ASSERT_EQ(renewed->Solution.GetNumberOfElements(), n);
    ASSERT_EQ(own->Solution.GetNumberOfElements(), n);
    EXPECT_EQ(std::memcmp(renewed->Solution.GetData(), own->Solution.GetData(), sizeof(double) * n), 0);
    for (int j = 0; j < n; ++j) EXPECT_EQ(renewed->Solution[j], own->Solution[j]) << "unknown " << j;

    // And right: the equations hold and the bounds and rows are kept.
    const MatrixFC<double>& x = renewed->Solution;
    for (int r = 0; r < step.equations; ++r) {
      double residual = -p.d[r];
      for (int j = 0; j < n; ++j) residual += p.C[static_cast<size_t>(r) * n + j] * x[j];
      EXPECT_NEAR(residual, 0.0, 1e-6) << "equation " << r;
    }
    for (int j = 0; j < n; ++j) EXPECT_GT(x[j], -1e-6) << "unknown " << j;
    for (int j = step.firstUpper ? 0 : 1; j < step.muscles; ++j) EXPECT_LT(x[j], 1.0 + 1e-6) << "muscle " << j;
    if (step.equality) EXPECT_NEAR(x[2], x[3], 1e-6);
    const double row = step.rowCoefficient * (x[1] + (step.rowPair ? x[4] : 0.0));
    EXPECT_LT(row, 0.6 + 1e-6);

    previous = renewed.get();
    kept.KeptCriterion = std::move(renewed);
  }
}

TEST(RecruitmentRenewal, ACriterionOfAnotherModelIsNotRenewed) {
  const Step step{"one", 8, 3, 1.0, 3.0, 1.0, true, false, 0.0, false};
  const Problem p = MakeProblem(step, 7u);
  CTestMuscleSystemModel a(p.kinds, step.equations, p.C, p.d), b(p.kinds, step.equations, p.C, p.d);
  std::unique_ptr<CMuscleRecruitment> first = Criterion(a, p, step, true);
  ASSERT_TRUE(IsSolverSuccess(first->Solve()));
  const CMuscleRecruitment* held = first.get();
  // Handed to the wrong model, it must not be taken for that model's own.
  b.KeptCriterion = std::move(first);
  std::unique_ptr<CMuscleRecruitment> second = Criterion(b, p, step, true);
  EXPECT_NE(second.get(), held);
  EXPECT_EQ(b.KeptCriterion.get(), held);
  EXPECT_EQ(second->Model, &b);
}

}  // namespace
}  // namespace osmira::test
