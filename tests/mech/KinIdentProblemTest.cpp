// The identification problem over the two-link chain: time list, objective
// and step hooks, and every derivative block against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "math/ErrVal.h"
#include "mech/KinIdentExtra.h"
#include "tests/mech/KinIdentTestUtil.h"
#include "tests/mech/KinOptTestUtil.h"

namespace {

using AMech::CKinScaleSumDiagWeightedLeastSquareOptProb;
using AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
using KinIdentFix::CChainModel;

// Unknowns per step: the four coordinates come first, then the two multipliers of the hard rows.
constexpr int kM = 6;  // nQ + nH

// A given list is taken over as it stands, even where it disagrees with t0 and t1. Without one the
// times are spread evenly, and a single step sits at t0.
TEST(KinIdentProblem, TimeList) {
  struct Case {
    int n;
    double t0, t1;
    std::vector<double> given, expected;
  };
  const std::vector<Case> cases = {
      {0, 0.0, 1.0, {}, {}},
      {1, 0.25, 1.0, {}, {0.25}},
      {3, 0.0, 1.0, {}, {0.0, 0.5, 1.0}},
      {3, 0.0, 1.0, {0.1, 0.7, 0.8}, {0.1, 0.7, 0.8}},
  };
  // The model can have an empty target table here, since only the constructor arguments decide the
  // times.
  CChainModel model({}, {}, 0);
  for (const Case& c : cases) {
    CKinScaleSumDiagWeightedLeastSquareOptProb problem(model, c.n, c.t0, c.t1,
                                                       c.given.empty() ? nullptr : c.given.data());
    EXPECT_EQ(problem.GetTimes(), c.expected) << c.n;
  }
  // The last time is exactly tEnd, also where the quotient rounds.
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(model, 7, 0.1, 0.7);
  EXPECT_EQ(problem.GetTimes().back(), 0.7);
  // A negative step count must already throw while the problem is being constructed.
  EXPECT_THROW(CKinScaleSumDiagWeightedLeastSquareOptProb(model, -1, 0.0, 1.0), std::bad_array_new_length);
}

// The expected sum is built from Markers and literal weights, not from the model's rows, so an
// error in the rows cannot cancel out of the comparison.
TEST(KinIdentProblem, ObjectiveIsTheWeightedSumAndRecordsEachStepWhenAsked) {
  auto model = KinIdentFix::MakeModel(4, 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 4, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  std::vector<double> q(16), p(3);
  problem.GetCoordinates(q.data());
  problem.GetDesignParameters(p.data());
  model->SetParameters(p.data());
  double expected = 0.0;
  const auto targets = KinIdentFix::Targets(problem.GetTimes());
  for (int i = 0; i < 4; ++i) {
    const double t = problem.GetTimes()[i];
    auto m = CChainModel::Markers(q[4 * i], q[4 * i + 1], p.data());
    // Away from the solution x and y need not agree with the angles, and the soft rows read x and
    // y directly. Keeping the values from Markers would compare against a different residual.
    m[2] = q[4 * i + 2];  // the end marker is the coordinate pair
    m[3] = q[4 * i + 3];
    const double w[6] = {1, 1, 2, 2, 0.5, 0.5};
    // Each residual counts as 1/2 w r^2 with the time factor of the model's weights; at t = 2 the
    // end point has weight 2 * 1.5 = 3.
    for (int k = 0; k < 6; ++k) expected += 0.5 * w[k] * (1 + 0.25 * t) * std::pow(m[k] - targets[i][k], 2);
  }
  double F = -1.0;
  ASSERT_TRUE(problem.EvaluateObjective(F, 0).IsEmpty());
  EXPECT_NEAR(F, expected, 1e-14);
  // With flag 0 no hook may run. This also leaves the list empty, so the next check sees the calls
  // of the second evaluation alone.
  EXPECT_TRUE(model->hooks.empty());
  ASSERT_TRUE(problem.EvaluateObjective(F, 1).IsEmpty());
  EXPECT_EQ(model->hooks, (std::vector<std::string>{"B0", "E0:1:1", "B1", "E1:1:1", "B2", "E2:1:1", "B3", "E3:1:1"}));

  // The single-step term adds 1/2 W g^2 at its step only.
  model->singleStep = 1;
  // Built after singleStep is set, while the first problem was built before. Both share the model,
  // so the comparison relies on the first problem keeping the state without the term.
  CKinScaleSumDiagWeightedLeastSquareOptProb single(*model, 4, 0.0, 2.0);
  KinIdentFix::SetOffState(single, single.GetTimes());
  for (int i = 0; i < 4; ++i) {
    KinIdentFix::PutModelAtStep(single, *model, i);
    double with = 0.0, without = 0.0;
    ASSERT_TRUE(single.EvaluateStepObjective(with, i).IsEmpty());
    ASSERT_TRUE(problem.EvaluateStepObjective(without, i).IsEmpty());
    // q and p were read from the first problem, so this relies on SetOffState giving both problems
    // the same state. For g = 0.2 the extra term is 0.5 * 3 * 0.04 = 0.06.
    const double g = q[4 * i] - p[0];
    EXPECT_NEAR(with - without, i == 1 ? 0.5 * 3.0 * g * g : 0.0, 1e-15) << i;
  }
}

// One parameter set of the derivative tests; a singleStep of -1 means that no step carries the
// single-step term.
struct DerivCase {
  int measures;  // -1: the problem without extra constraints
  int singleStep;
};

/// The unknowns as one vector in the problem's layout, and back.
std::vector<double> Unknowns(AMech::CKinScaleOptProb& problem) {
  // The problem hands out coordinates and multipliers as separate arrays, but its residual
  // interleaves them by step: q_0, lambda_0, q_1, lambda_1 and so on, then p, then mu. Three steps
  // with one extra constraint give 3 * 6 + 3 + 1 = 22 unknowns.
  const size_t N = problem.GetNumSteps(), nQ = 4, nH = 2, nP = 3, nE = problem.GetNumExtraConstraints();
  std::vector<double> q(N * nQ), lambda(N * nH), p(nP), mu(nE), x;
  problem.GetCoordinates(q.data());
  problem.GetMultipliers(lambda.data());
  problem.GetDesignParameters(p.data());
  problem.GetExtraMultipliers(mu.data());
  for (size_t i = 0; i < N; ++i) {
    x.insert(x.end(), q.begin() + i * nQ, q.begin() + (i + 1) * nQ);
    x.insert(x.end(), lambda.begin() + i * nH, lambda.begin() + (i + 1) * nH);
  }
  x.insert(x.end(), p.begin(), p.end());
  x.insert(x.end(), mu.begin(), mu.end());
  return x;
}

// Inverse of Unknowns, and it must keep the same layout. With three steps p starts at index 18 and
// mu at index 21.
void SetUnknowns(AMech::CKinScaleOptProb& problem, const std::vector<double>& x) {
  const size_t N = problem.GetNumSteps();
  std::vector<double> q, lambda;
  for (size_t i = 0; i < N; ++i) {
    q.insert(q.end(), x.begin() + i * kM, x.begin() + i * kM + 4);
    lambda.insert(lambda.end(), x.begin() + i * kM + 4, x.begin() + (i + 1) * kM);
  }
  problem.SetCoordinates(q.data());
  problem.SetMultipliers(lambda.data());
  problem.SetDesignParameters(x.data() + N * kM);
  // Without extra constraints x ends after p, so there is nothing to read at that offset.
  if (problem.GetNumExtraConstraints() > 0) problem.SetExtraMultipliers(x.data() + N * kM + 3);
}

// A negative count selects the class without extra constraints. The times from 0 to 2 must occur
// in the model's table, otherwise its soft values fail.
std::unique_ptr<CKinScaleSumDiagWeightedLeastSquareOptProb> MakeProblem(CChainModel& model, int n, int measures) {
  if (measures < 0) return std::make_unique<CKinScaleSumDiagWeightedLeastSquareOptProb>(model, n, 0.0, 2.0);
  return std::make_unique<CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints>(model, n, 0.0, 2.0);
}

class KinIdentDerivatives : public testing::TestWithParam<DerivCase> {};

// The gradient is taken in all unknowns together, so the entries for lambda and mu are checked
// along with those for q and p.
TEST_P(KinIdentDerivatives, KKTResidualIsTheGradientOfTheLagrangian) {
  const DerivCase c = GetParam();
  // The -1 has a meaning for MakeProblem only; the model itself needs a count of zero or more.
  auto model = KinIdentFix::MakeModel(3, std::max(c.measures, 0));
  model->singleStep = c.singleStep;
  auto problem = MakeProblem(*model, 3, c.measures);
  KinIdentFix::SetOffState(*problem, problem->GetTimes());
  std::vector<double> x = Unknowns(*problem);
  std::vector<double> R(x.size());
  ASSERT_TRUE(problem->EvaluateKKTConditions(R.data()).IsEmpty());
  // The callback takes no argument and reads x by reference, so each shifted x has to be written
  // back into the problem before the Lagrangian is evaluated.
  const auto grad = KinIdentFix::CentralDifferences(x, 1, [&] {
    SetUnknowns(*problem, x);
    double L = 0.0;
    EXPECT_TRUE(problem->EvaluateLagrangian(L).IsEmpty());
    return std::vector<double>{L};
  });
  for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(R[k], grad[k], 1e-8) << k;
}

// Checks the blocks of one step: K_i in the step's own unknowns, B_i between these and the design
// parameters, and the second derivative of the step objective in p. Dense and sparse forms are
// compared first, then the dense ones with differences.
TEST_P(KinIdentDerivatives, StepBlocksAreDerivativesOfTheStepResidual) {
  const DerivCase c = GetParam();
  auto model = KinIdentFix::MakeModel(3, std::max(c.measures, 0));
  model->singleStep = c.singleStep;
  auto problem = MakeProblem(*model, 3, c.measures);
  KinIdentFix::SetOffState(*problem, problem->GetTimes());
  // The middle step. It carries the single-step term in the case {-1, 1} but not in {1, 2}.
  const int i = 1;
  KinIdentFix::PutModelAtStep(*problem, *model, i);
  std::vector<double> K(kM * kM), B(kM * 3);
  ASSERT_TRUE(problem->StepKKTMatrixDense(K.data(), i).IsEmpty());
  ASSERT_TRUE(problem->StepCouplingMatrixDense(B.data(), i).IsEmpty());
  AMech::CTensor2 Ks, Bs, Hpp;
  ASSERT_TRUE(problem->StepKKTMatrix(Ks, i).IsEmpty());
  ASSERT_TRUE(problem->StepCouplingMatrix(Bs, i).IsEmpty());
  EXPECT_EQ(KinOptFix::Dense(Ks, kM, kM), K);
  // The dense B holds the six entries of one design parameter next to each other, so parameter 2,
  // row 1 is at 2 * 6 + 1 = 13. This loop covers stored entries; the differences below cover the
  // whole block.
  for (const auto& [key, v] : Bs) EXPECT_EQ(B[key[1] * kM + key[0]], v);

  // r_i in (q_i, lambda_i) through the model and the problem's multipliers.
  std::vector<double> qi(4), lambda(6), p(3);
  model->GetPositions(qi.data());
  problem->GetMultipliers(lambda.data());
  problem->GetDesignParameters(p.data());
  std::vector<double> y(qi);
  // The multipliers of all steps lie in one array, two per step, so step 1 owns entries 2 and 3.
  y.insert(y.end(), lambda.begin() + 2 * i, lambda.begin() + 2 * i + 2);
  // Positions go straight into the model and multipliers into the problem, because the step
  // residual takes them from these two places. Copying lambda keeps the other steps' multipliers
  // unchanged.
  auto residual = [&] {
    std::vector<double> r(kM), l(lambda);
    model->SetPositions(y.data());
    l[2 * i] = y[4], l[2 * i + 1] = y[5];
    problem->SetMultipliers(l.data());
    EXPECT_TRUE(problem->EvaluateStepKKTConditions(r.data(), i).IsEmpty());
    return r;
  };
  const auto dr = KinIdentFix::CentralDifferences(y, kM, residual);
  // The differences are grouped by variable and K by row, hence the swapped indices: K[0 * 6 + 4]
  // is compared with dr[4 * 6 + 0].
  for (int a = 0; a < kM; ++a)
    for (int b = 0; b < kM; ++b) EXPECT_NEAR(K[a * kM + b], dr[b * kM + a], 1e-8) << a << "," << b;
  // The differences leave the model and the multipliers at the last shifted point. This call puts
  // the unshifted y back before the parameters are varied.
  residual();
  // Varies the model's parameters and leaves the positions and multipliers as they are, which
  // yields the coupling block.
  auto byP = [&] {
    std::vector<double> r(kM);
    model->SetParameters(p.data());
    EXPECT_TRUE(problem->EvaluateStepKKTConditions(r.data(), i).IsEmpty());
    return r;
  };
  const auto drp = KinIdentFix::CentralDifferences(p, kM, byP);
  // Both arrays are grouped by parameter, so they compare index by index.
  for (size_t k = 0; k < B.size(); ++k) EXPECT_NEAR(B[k], drp[k], 1e-8) << k;
  // Restores the unshifted parameters, for the Hessian below must be taken at the point around
  // which its gradient is differenced.
  byP();
  ASSERT_TRUE(problem->StepObjectiveHessianPP(Hpp, i).IsEmpty());
  const auto H = KinOptFix::Dense(Hpp, 3, 3);
  const auto dg = KinIdentFix::CentralDifferences(p, 3, [&] {
    model->SetParameters(p.data());
    AMech::CTensor1 g;
    EXPECT_TRUE(problem->StepObjectiveGradientP(g, i).IsEmpty());
    return KinOptFix::Dense(g, 3);
  });
  // Second derivatives are symmetric, so the storage order of the two arrays does not matter here.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(H[k], dg[k], 1e-8) << k;
}

// Both problem classes, each without and with a single-step term. In the last case the term sits
// at step 2, so the Lagrangian test sees it and the step block test at step 1 does not.
INSTANTIATE_TEST_SUITE_P(Cases, KinIdentDerivatives,
                         testing::Values(DerivCase{-1, -1}, DerivCase{-1, 1}, DerivCase{1, -1}, DerivCase{1, 2}));

// With every order-3 query empty, the coordinate block of K has to reduce to J^T W J, the sum over
// the soft rows of w_r J_ra J_rb.
TEST(KinIdentProblem, WithoutSecondDerivativesTheStepMatrixIsGaussNewton) {
  auto model = KinIdentFix::MakeModel(3, 0);
  model->secondDerivatives = false;
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  // The weights grow with time and the Jacobian depends on the angles, so the model must stand at
  // step 2 for the direct queries below as well.
  KinIdentFix::PutModelAtStep(problem, *model, 2);
  std::vector<double> K(kM * kM);
  ASSERT_TRUE(problem.StepKKTMatrixDense(K.data(), 2).IsEmpty());
  AMech::CTensor2 J;
  ASSERT_TRUE(model->GetSoftConstraintJacobian(J).IsEmpty());
  const auto Jd = KinOptFix::Dense(J, 6, 4);
  double w[6];
  ASSERT_TRUE(model->GetSoftConstraintWeights(w).IsEmpty());
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      double sum = 0.0;
      for (int r = 0; r < 6; ++r) sum += w[r] * Jd[r * 4 + a] * Jd[r * 4 + b];
      EXPECT_NEAR(K[a * kM + b], sum, 1e-14);
    }
}

TEST(KinIdentProblem, ZeroWeightsGiveAZeroObjectiveButKeepTheMatrixPattern) {
  auto model = KinIdentFix::MakeModel(3, 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  KinIdentFix::PutModelAtStep(problem, *model, 1);
  AMech::CTensor2 weighted, unweighted;
  // Taken before the weights are set to zero, as the reference for the entry count at the end.
  ASSERT_TRUE(problem.StepObjectiveHessianQQ(weighted, 1).IsEmpty());
  model->weightScale = 0.0;
  double F = -1.0;
  ASSERT_TRUE(problem.EvaluateObjective(F, 0).IsEmpty());
  EXPECT_EQ(F, 0.0);
  // The objective has moved the model through the steps, so step 1 must be set up again before its
  // Hessian is asked for.
  KinIdentFix::PutModelAtStep(problem, *model, 1);
  ASSERT_TRUE(problem.StepObjectiveHessianQQ(unweighted, 1).IsEmpty());
  // Gauss-Newton pairs make entries even for zero products; second-order
  // products that are exactly zero make none, so only the pairs remain.
  AMech::CTensor2 J;
  ASSERT_TRUE(model->GetSoftConstraintJacobian(J).IsEmpty());
  // Pairs of coordinates that occur in the same soft row; the set drops repeats. The elbow rows
  // give (t1, t1), the end point rows (x, x) and (y, y), and the point on link 2 adds the pairs of
  // t1 with t2.
  std::set<std::pair<int, int>> pairs;
  for (const auto& [a, va] : J)
    for (const auto& [b, vb] : J)
      if (a[0] == b[0]) pairs.insert({a[1], b[1]});
  ASSERT_EQ(unweighted.GetNumberOfEntries(), pairs.size());
  for (const auto& [key, v] : unweighted) {
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(pairs.count({key[0], key[1]}));
  }
  EXPECT_GE(weighted.GetNumberOfEntries(), unweighted.GetNumberOfEntries());
}

TEST(KinIdentProblem, NumericalDesignJacobiansAreStoredDifferences) {
  auto model = KinIdentFix::MakeModel(3, 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  // The switch selects the stored differences and the update fills them, so both come before the
  // first use of the stores.
  problem.SetNumericalDesignJacobians(true);
  ASSERT_TRUE(problem.UpdateNumericalJacobiansP().IsEmpty());
  // One step hook pair per design parameter, not recording.
  EXPECT_EQ(model->hooks, (std::vector<std::string>{"B0", "E0:0:0", "B1", "E1:0:0", "B2", "E2:0:0"}));
  for (int i = 0; i < 3; ++i) {
    KinIdentFix::PutModelAtStep(problem, *model, i);
    AMech::CTensor2 softA, hardA, softN, hardN;
    ASSERT_TRUE(model->GetSoftConstraintParameterJacobian(softA).IsEmpty());
    ASSERT_TRUE(model->GetHardConstraintParameterJacobian(hardA).IsEmpty());
    // With this query failing, the next two calls can succeed only if they do not ask the model.
    model->failing = "ParameterJacobian";  // the stores answer without the model
    ASSERT_TRUE(problem.SoftConstraintJacobianP(softN, i).IsEmpty());
    ASSERT_TRUE(problem.HardConstraintJacobianP(hardN, i).IsEmpty());
    // Must be cleared again, otherwise the analytic queries of the next round would fail too.
    model->failing.clear();
    const auto sa = KinOptFix::Dense(softA, 6, 3), sn = KinOptFix::Dense(softN, 6, 3);
    // The tolerance is far wider than the 1e-8 used for analytic blocks, since the stored values
    // are differences themselves.
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(sn[k], sa[k], 2e-6) << k;
    const auto ha = KinOptFix::Dense(hardA, 2, 3), hn = KinOptFix::Dense(hardN, 2, 3);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(hn[k], ha[k], 2e-6) << k;
    // d moves no hard row: no entry in its column.
    for (const auto& [key, v] : hardN) EXPECT_NE(key[1], 2);
  }
  // The residual with the switch on agrees with the analytic one to the
  // differences' accuracy.
  std::vector<double> Rn(3 * kM + 3), Ra(3 * kM + 3);
  // The same state is evaluated twice, first with the stored differences and then with the model's
  // own Jacobians, so the two vectors differ by the difference error alone.
  ASSERT_TRUE(problem.EvaluateKKTConditions(Rn.data()).IsEmpty());
  problem.SetNumericalDesignJacobians(false);
  ASSERT_TRUE(problem.EvaluateKKTConditions(Ra.data()).IsEmpty());
  for (size_t k = 0; k < Ra.size(); ++k) EXPECT_NEAR(Rn[k], Ra[k], 1e-5) << k;
}

// Each query is made to fail in turn. An operation that needs it must return the error, and one
// that does not must still succeed.
TEST(KinIdentProblem, FailingModelQueriesEndTheOperation) {
  auto model = KinIdentFix::MakeModel(2, 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 2, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  std::vector<double> R(2 * kM + 3), K(kM * kM);
  struct Case {
    const char* query;
    bool residual, matrix;  // whether EvaluateKKTConditions, K_i ask for it
  };
  // The step matrix needs the soft values because they multiply the second derivatives of the soft
  // rows. It needs neither hard values nor parameter derivatives, and the residual needs no second
  // derivatives.
  for (const Case& c :
       {Case{"SoftValues", true, true}, Case{"HardValues", true, false}, Case{"Weights", true, true},
        Case{"Jacobian", true, true}, Case{"ParameterJacobian", true, false}, Case{"Hessian", false, true}}) {
    model->failing = c.query;
    EXPECT_EQ(problem.EvaluateKKTConditions(R.data()).IsEmpty(), !c.residual) << c.query;
    EXPECT_EQ(problem.StepKKTMatrixDense(K.data(), 0).IsEmpty(), !c.matrix) << c.query;
    if (c.residual) {
      EXPECT_STREQ(problem.EvaluateKKTConditions(R.data()).what(), "model query failed");
    }
  }
  // A designated step without the single-step queries fails there.
  model->failing.clear();
  // Names step 1 as the designated step but offers no values for it. The targets fit the problem's
  // times, so the soft rows succeed and the error comes from the single-step query.
  struct NoSingle : CChainModel {
    using CChainModel::CChainModel;
    int GetNumSingleStepTerms() const override { return 0; }
    int GetSingleStepTermStep() const override { return 1; }
    t_ErrVal GetSingleStepTermValues(double*) override { return AMath::Err::FunctionNotAvailable(); }
  } noSingle(problem.GetTimes(), KinIdentFix::Targets(problem.GetTimes()), 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb withStep(noSingle, 2, 0.0, 2.0);
  double F = 0.0;
  // The model's error has to arrive unchanged, not replaced by a general one.
  EXPECT_TRUE(withStep.EvaluateObjective(F, 0).IsSameAs(AMath::Err::FunctionNotAvailable()));
}

TEST(KinIdentProblem, BaseSolveNeedsTheStepEliminationOfASubclass) {
  auto model = KinIdentFix::MakeModel(2, 0);
  CKinScaleSumDiagWeightedLeastSquareOptProb problem(*model, 2, 0.0, 2.0);
  // Filled with 7 so that the check for zeros below proves that the failing solve has overwritten
  // the whole vector.
  std::vector<double> d(2 * kM + 3, 7.0);
  EXPECT_TRUE(problem.SolveKKT(d.data()).IsSameAs(AMath::Err::FunctionNotAvailable()));
  EXPECT_EQ(d, std::vector<double>(d.size(), 0.0));

  // Without steps the reduced design system is all zero: rank 0 of 3.
  CKinScaleSumDiagWeightedLeastSquareOptProb none(*model, 0, 0.0, 2.0);
  // The rank message goes to standard output, so capturing must start before the solve and end
  // before the text is checked.
  testing::internal::CaptureStdout();
  const t_ErrVal status = none.SolveKKT(d.data());
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(status.what(), "Model is kinematically indeterminate");
  EXPECT_NE(text.find("Failed to factorize the Ap matrix: only 0 independent rows out of 3 found\n"), std::string::npos)
      << text;
}

}  // namespace
