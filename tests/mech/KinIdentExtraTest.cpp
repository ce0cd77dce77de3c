// The Newton direction of the identification problem with extra
// constraints: the block-arrow elimination against the whole system's
// Jacobian by differences, the three sparse back ends, the reduced system
// without steps, rank-deficient attempts and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/KinIdentExtra.h"
#include "mech/KinIdentStepFactor.h"
#include "tests/mech/KinIdentTestUtil.h"

namespace {

using AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
using Problem = CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
using KinIdentFix::CChainModel;

constexpr int kM = 6;

/// The problem's unknowns in its layout.
std::vector<double> Unknowns(Problem& problem) {
  const size_t N = problem.GetNumSteps(), nE = problem.GetNumExtraConstraints();
  std::vector<double> q(N * 4), lambda(N * 2), p(3), mu(nE), x;
  problem.GetCoordinates(q.data());
  problem.GetMultipliers(lambda.data());
  problem.GetDesignParameters(p.data());
  problem.GetExtraMultipliers(mu.data());
  for (size_t i = 0; i < N; ++i) {
    x.insert(x.end(), q.begin() + 4 * i, q.begin() + 4 * i + 4);
    x.insert(x.end(), lambda.begin() + 2 * i, lambda.begin() + 2 * i + 2);
  }
  x.insert(x.end(), p.begin(), p.end());
  x.insert(x.end(), mu.begin(), mu.end());
  return x;
}

void SetUnknowns(Problem& problem, const std::vector<double>& x) {
  const size_t N = problem.GetNumSteps();
  std::vector<double> q, lambda;
  for (size_t i = 0; i < N; ++i) {
    q.insert(q.end(), x.begin() + kM * i, x.begin() + kM * i + 4);
    lambda.insert(lambda.end(), x.begin() + kM * i + 4, x.begin() + kM * (i + 1));
  }
  problem.SetCoordinates(q.data());
  problem.SetMultipliers(lambda.data());
  problem.SetDesignParameters(x.data() + N * kM);
  if (problem.GetNumExtraConstraints() > 0) problem.SetExtraMultipliers(x.data() + N * kM + 3);
}

struct Solved {
  t_ErrVal status;
  std::vector<double> direction;
  std::string text;
};

Solved Direction(Problem& problem) {
  Solved s;
  s.direction.assign(Unknowns(problem).size(), 0.0);
  testing::internal::CaptureStdout();
  s.status = problem.SolveKKT(s.direction.data());
  s.text = testing::internal::GetCapturedStdout();
  return s;
}

struct DirectionCase {
  int type;
  int measures;
};

class KinIdentDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(KinIdentDirection, SolvesTheNewtonSystemOfAllSteps) {
  const DirectionCase c = GetParam();
  auto model = KinIdentFix::MakeModel(4, c.measures);
  Problem problem(*model, 4, 0.0, 2.0);
  problem.SetLinearSolverType(c.type);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  std::vector<double> x = Unknowns(problem);
  std::vector<double> R(x.size());
  ASSERT_TRUE(problem.EvaluateKKTConditions(R.data()).IsEmpty());
  model->hooks.clear();
  const Solved s = Direction(problem);
  ASSERT_TRUE(s.status.IsEmpty()) << s.status.what();
  // Every step is recorded once by the direction.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::count(model->hooks.begin(), model->hooks.end(), "E" + std::to_string(i) + ":1:1"), 1);

  // J d = -R with J the whole system's Jacobian by differences.
  const auto J = KinIdentFix::CentralDifferences(x, x.size(), [&] {
    SetUnknowns(problem, x);
    std::vector<double> r(x.size());
    EXPECT_TRUE(problem.EvaluateKKTConditions(r.data()).IsEmpty());
    return r;
  });
  SetUnknowns(problem, x);
  for (size_t r = 0; r < x.size(); ++r) {
    double Jd = 0.0;
    for (size_t k = 0; k < x.size(); ++k) Jd += J[k * x.size() + r] * s.direction[k];
    EXPECT_NEAR(Jd, -R[r], 1e-7) << r;
  }
  // Each step block: K_i d_i = -(r_i + B_i dp).
  const double* dp = s.direction.data() + 4 * kM;
  for (int i = 0; i < 4; ++i) {
    KinIdentFix::PutModelAtStep(problem, *model, i);
    std::vector<double> K(kM * kM), B(kM * 3), r(kM);
    ASSERT_TRUE(problem.StepKKTMatrixDense(K.data(), i).IsEmpty());
    ASSERT_TRUE(problem.StepCouplingMatrixDense(B.data(), i).IsEmpty());
    ASSERT_TRUE(problem.EvaluateStepKKTConditions(r.data(), i).IsEmpty());
    for (int a = 0; a < kM; ++a) {
      double lhs = 0.0, rhs = r[a];
      for (int b = 0; b < kM; ++b) lhs += K[a * kM + b] * s.direction[i * kM + b];
      for (int k = 0; k < 3; ++k) rhs += B[k * kM + a] * dp[k];
      EXPECT_NEAR(lhs, -rhs, 1e-12) << i << "," << a;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, KinIdentDirection,
                         testing::Values(DirectionCase{0, 0}, DirectionCase{0, 1}, DirectionCase{1, 1},
                                         DirectionCase{2, 1}));

TEST(KinIdentExtra, TheThreeBackEndsGiveTheSameDirection) {
  auto model = KinIdentFix::MakeModel(5, 1);
  Problem problem(*model, 5, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  std::vector<std::vector<double>> directions;
  // Twice per type: the second call runs on the kept analysis.
  for (int type : {0, 1, 2, 0, 2, 1}) {
    problem.SetLinearSolverType(type);
    const Solved s = Direction(problem);
    ASSERT_TRUE(s.status.IsEmpty()) << type;
    directions.push_back(s.direction);
  }
  for (size_t k = 1; k < directions.size(); ++k)
    for (size_t j = 0; j < directions[0].size(); ++j) EXPECT_NEAR(directions[k][j], directions[0][j], 1e-11);
}

TEST(KinIdentExtra, WithoutStepsOnlyTheExtraConstraintsAreAssembled) {
  auto model = KinIdentFix::MakeModel(2, 2);
  model->repeatMeasure = false;  // L1^2 - L2^2 and d - 0.6
  Problem problem(*model, 0, 0.0, 2.0);
  const double p[3] = {1.05, 0.97, 0.62}, mu[2] = {0.4, -0.3};
  problem.SetDesignParameters(p);
  problem.SetExtraMultipliers(mu);
  model->SetParameters(p);
  const Solved s = Direction(problem);
  ASSERT_TRUE(s.status.IsEmpty()) << s.status.what();
  // A = [[mu_0 U_0, G^T], [G, 0]], b = [-G^T mu; -c], U_0 = diag(2, -2, 0).
  const double G[2][3] = {{2 * p[0], -2 * p[1], 0.0}, {0.0, 0.0, 1.0}};
  const double c[2] = {p[0] * p[0] - p[1] * p[1], p[2] - 0.6};
  double A[5][5] = {};
  A[0][0] = 2 * mu[0];
  A[1][1] = -2 * mu[0];
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j) A[3 + k][j] = A[j][3 + k] = G[k][j];
  double b[5];
  for (int j = 0; j < 3; ++j) b[j] = -(G[0][j] * mu[0] + G[1][j] * mu[1]);
  b[3] = -c[0];
  b[4] = -c[1];
  for (int r = 0; r < 5; ++r) {
    double Ax = 0.0;
    for (int k = 0; k < 5; ++k) Ax += A[r][k] * s.direction[k];
    EXPECT_NEAR(Ax, b[r], 1e-14) << r;
  }
}

TEST(KinIdentExtra, ARepeatedExtraConstraintIsToleratedTenTimesInARow) {
  auto model = KinIdentFix::MakeModel(2, 2);
  Problem problem(*model, 2, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  auto deficientRun = [&](int calls) {
    for (int k = 1; k <= calls; ++k) {
      const Solved s = Direction(problem);
      ASSERT_TRUE(s.status.IsEmpty()) << k;
      EXPECT_NE(s.text.find("WARNING: Kinematic parameter analysis failed : there are 5 design variables but only 4 "
                            "independent associated optimality conditions"),
                std::string::npos)
          << s.text;
      EXPECT_NE(s.text.find("\n - attempts to continue (attempt no. " + std::to_string(k) + ")\n"), std::string::npos)
          << s.text;
    }
  };
  deficientRun(10);
  model->repeatMeasure = false;
  Solved s = Direction(problem);
  ASSERT_TRUE(s.status.IsEmpty());
  EXPECT_NE(s.text.find(" - attempt successful, analysis continues.\n"), std::string::npos) << s.text;
  model->repeatMeasure = true;
  deficientRun(10);
  s = Direction(problem);
  EXPECT_TRUE(s.status.IsSameAs(AMath::SolverErr::KinIndeterminate()));
  EXPECT_EQ(s.text.find("attempt"), std::string::npos) << s.text;
}

TEST(KinIdentExtra, ContradictoryReducedSystemsAreRefusedWithTheirTexts) {
  struct Case {
    int steps;
    const char* status;
    bool indeterminateLine;
  };
  // Without steps the rank (3) is below nQ (4); with steps it is 4.
  for (const Case& c : {Case{0, "Model is kinematically indeterminate", true},
                        Case{2, "Model is kinematically over-constrained", false}}) {
    auto model = KinIdentFix::MakeModel(2, 2);
    model->repeatOffset = 0.1;
    Problem problem(*model, c.steps, 0.0, 2.0);
    KinIdentFix::SetOffState(problem, KinIdentFix::Times(c.steps, 2.0));
    model->SetParameters(std::vector<double>{1.05, 0.97, 0.62}.data());
    const Solved s = Direction(problem);
    EXPECT_STREQ(s.status.what(), c.status);
    EXPECT_NE(s.text.find("Position analysis failed :  1 unsolvable constraint(s) found\n"), std::string::npos)
        << s.text;
    EXPECT_EQ(s.text.find("WARNING  :  System is kinematically indeterminate") != std::string::npos,
              c.indeterminateLine)
        << s.text;
  }
}

TEST(KinIdentExtra, AnUnknownSolverTypeFailsOnceAtTheFirstStep) {
  auto model = KinIdentFix::MakeModel(3, 1);
  Problem problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  problem.SetLinearSolverType(3);
  const Solved s = Direction(problem);
  EXPECT_TRUE(s.status.IsSameAs(AMath::SolverErr::KinIndeterminate()));
  EXPECT_EQ(s.text, "unknown solver selected\n");
}

/// A back end whose solve fails after a good factorisation.
class CFailingSolve : public AMech::detail::CIdentStepFactor {
 public:
  using CIdentStepFactor::CIdentStepFactor;
  t_ErrVal Solve() override { return t_ErrVal("solve failed"); }
};

class CProblemWithFailingSolve : public Problem {
 public:
  using Problem::Problem;
  void BreakSolve() { factor_ = std::make_unique<CFailingSolve>(GetStepSize()); }
};

TEST(KinIdentExtra, ASolveThatFailsAfterTheFactorisationFailsTheDirection) {
  auto model = KinIdentFix::MakeModel(3, 1);
  CProblemWithFailingSolve problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  problem.BreakSolve();
  model->hooks.clear();
  const Solved s = Direction(problem);
  EXPECT_TRUE(s.status.IsSameAs(AMath::SolverErr::KinIndeterminate())) << s.status.what();
  // Nothing went on past the first step.
  EXPECT_EQ(std::count(model->hooks.begin(), model->hooks.end(), "E0:1:1"), 0);
}

// A step whose coupling block B_i cannot be had fails with the model's
// status, but a step whose K_i cannot be factorised says so first, whichever
// of the two the back end meets first.
TEST(KinIdentExtra, AStepThatCannotBeFactorisedFailsAsSuchAlsoWhenItsCouplingFails) {
  for (const int type : {0, 1, 2})
    for (const bool singular : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (singular ? ", singular K_i" : ""));
      auto model = KinIdentFix::MakeModel(3, 1);
      Problem problem(*model, 3, 0.0, 2.0);
      problem.SetLinearSolverType(type);
      KinIdentFix::SetOffState(problem, problem.GetTimes());
      if (singular) {
        // No soft weight and no curvature: K_i = [[0, J^T], [J, 0]] of rank 2 nH < m.
        model->weightScale = 0.0;
        model->secondDerivatives = false;
      }
      model->failing = "ParameterJacobian";
      const Solved s = Direction(problem);
      if (singular)
        EXPECT_TRUE(s.status.IsSameAs(AMath::SolverErr::KinIndeterminate())) << s.status.what();
      else
        EXPECT_STREQ(s.status.what(), "model query failed");
    }
}

// The direction at the point the residual was just evaluated at takes the
// design differences from that evaluation: same numbers as taking them
// afresh, without the model's passes (hooks "Ej:0:0"). Once the point moves
// they are taken again.
TEST(KinIdentExtra, NumericalDesignDifferencesAreTakenOncePerPoint) {
  const auto differencePasses = [](const CChainModel& model) {
    return std::count_if(model.hooks.begin(), model.hooks.end(),
                         [](const std::string& h) { return h.size() > 4 && h.compare(h.size() - 4, 4, ":0:0") == 0; });
  };
  auto model = KinIdentFix::MakeModel(3, 1);
  Problem problem(*model, 3, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  problem.SetNumericalDesignJacobians(true);
  auto freshModel = KinIdentFix::MakeModel(3, 1);
  Problem fresh(*freshModel, 3, 0.0, 2.0);
  fresh.SetNumericalDesignJacobians(true);

  std::vector<double> x = Unknowns(problem);
  for (int move = 0; move < 2; ++move) {
    SetUnknowns(problem, x);
    SetUnknowns(fresh, x);
    std::vector<double> R(x.size());
    ASSERT_TRUE(problem.EvaluateKKTConditions(R.data()).IsEmpty());
    model->hooks.clear();
    const Solved kept = Direction(problem);
    ASSERT_TRUE(kept.status.IsEmpty()) << kept.status.what();
    EXPECT_EQ(differencePasses(*model), 0);
    const Solved taken = Direction(fresh);
    ASSERT_TRUE(taken.status.IsEmpty()) << taken.status.what();
    EXPECT_GT(differencePasses(*freshModel), 0);
    EXPECT_EQ(kept.direction, taken.direction);
    // The next point: a part of the direction, so the differences change.
    for (size_t k = 0; k < x.size(); ++k) x[k] += 0.5 * kept.direction[k];
    SetUnknowns(problem, x);
    model->hooks.clear();
    const Solved moved = Direction(problem);
    ASSERT_TRUE(moved.status.IsEmpty()) << moved.status.what();
    EXPECT_GT(differencePasses(*model), 0);
  }
}

TEST(KinIdentExtra, LagrangianAddsTheExtraTermAndTakesTheModelsCoordinates) {
  auto model = KinIdentFix::MakeModel(2, 1);
  Problem problem(*model, 2, 0.0, 2.0);
  KinIdentFix::SetOffState(problem, problem.GetTimes());
  double L = 0.0, L0 = 0.0;
  ASSERT_TRUE(problem.EvaluateLagrangian(L).IsEmpty());
  const double zero = 0.0;
  problem.SetExtraMultipliers(&zero);
  ASSERT_TRUE(problem.EvaluateLagrangian(L0).IsEmpty());
  EXPECT_NEAR(L - L0, 0.4 * (1.05 * 1.05 - 0.97 * 0.97), 1e-15);
}

// A step matrix whose pattern differs from the kept one in columns only,
// with as many entries and the same rows, is a new matrix: its solutions are
// those of a factor object that never saw the first pattern, for each back
// end.
TEST(KinIdentExtra, AStepMatrixOfAnotherPatternWithAsManyEntriesIsBuiltAnew) {
  using Entries = std::vector<std::pair<std::array<int32_t, 2>, double>>;
  const Entries first{{{0, 0}, 4.0}, {{0, 1}, 1.0}, {{1, 0}, 1.0}, {{1, 1}, 3.0},
                      {{2, 2}, 5.0}, {{2, 3}, 2.0}, {{3, 2}, 2.0}, {{3, 3}, 6.0}};
  const Entries second{{{0, 0}, 4.0}, {{0, 2}, 1.5}, {{1, 1}, 3.0},  {{1, 3}, -1.0},
                       {{2, 0}, 1.5}, {{2, 2}, 5.0}, {{3, 1}, -1.0}, {{3, 3}, 6.0}};
  auto tensor = [](const Entries& entries) {
    AMech::CSparseTensor<2, double> K;
    for (const auto& [key, v] : entries) K.SetValue(key, v);
    return K;
  };
  auto solve = [](AMech::detail::CIdentStepFactor& factor, const AMech::CSparseTensor<2, double>& K, int type) {
    factor.Assemble(K);
    double* b = factor.RightHandSides(2);
    for (int k = 0; k < 8; ++k) b[k] = 1.0 + 0.5 * k;
    EXPECT_TRUE(factor.FactorizeAndSolve(type).IsEmpty());
    return std::vector<double>(factor.Solutions(), factor.Solutions() + 8);
  };
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    AMech::detail::CIdentStepFactor kept(4), fresh(4);
    solve(kept, tensor(first), type);
    const std::vector<double> x = solve(kept, tensor(second), type);
    EXPECT_EQ(x, solve(fresh, tensor(second), type));
    // Row 0 of the second matrix: 4 x0 + 1.5 x2 = b0.
    EXPECT_NEAR(4.0 * x[0] + 1.5 * x[2], 1.0, 1e-12);
  }
}

}  // namespace
