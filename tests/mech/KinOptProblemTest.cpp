/*
 * Checks the constrained least-squares problem, plain and diagonally weighted, against finite
 * differences and hand-worked numbers. A model and its problem are put into a state with SetState,
 * evaluated, and the sparse results copied to dense row-major arrays for comparison. In the
 * four-bar cases the five unknowns are three coordinates followed by two multipliers, which fixes
 * the rows and columns of the residual and the KKT matrix. Further tests pin when stored results
 * are reused or renewed and what a refused or failed evaluation leaves in its output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mech/KinOptProblem.h"
#include "mech/KinOptProblemWeighted.h"
#include "tests/mech/KinOptFixtures.h"
#include "tests/mech/KinOptTestUtil.h"

namespace {

using AMech::CTensor1;
using AMech::CTensor2;
using namespace KinOptFix;

// The identities tested hold at arbitrary points, so this state need not satisfy the constraints.
// Zero multipliers would drop the second derivatives of the hard constraints from the KKT matrix
// and leave them untested.
const std::vector<double> kQ = {1.1, 0.5, 1.7};
const std::vector<double> kLambda = {0.4, -0.7};
const std::vector<double> kQDot = {0.5, -0.3, 0.2};
const double kT = 0.3;

struct Evaluated {
  double f = 0.0;
  std::vector<double> g, H, F, K;
};

// Each call builds its own model and problem, so results stored at one state cannot leak into a
// difference with another. The empty velocity vector makes SetState skip SetVelocities.
Evaluated EvaluateAt(bool weighted, double t, const std::vector<double>& q, const std::vector<double>& lambda) {
  CTermModel model = FourBar();
  auto p = MakeProblem(model, weighted);
  SetState(*p, t, q, lambda, {});
  Evaluated e;
  CTensor1 g;
  CTensor2 H, K;
  EXPECT_TRUE(p->EvaluateObjective(e.f).IsEmpty());
  EXPECT_TRUE(p->EvaluateObjectiveGradient(g).IsEmpty());
  EXPECT_TRUE(p->EvaluateObjectiveHessian(H).IsEmpty());
  e.F.resize(5);
  EXPECT_TRUE(p->EvaluateKKTResidual(e.F.data()).IsEmpty());
  EXPECT_TRUE(p->EvaluateKKTMatrix(K).IsEmpty());
  e.g = Dense(g, 3);
  e.H = Dense(H, 3, 3);
  e.K = Dense(K, 5, 5);
  return e;
}

class KinOptProblemDerivatives : public testing::TestWithParam<bool> {};

TEST_P(KinOptProblemDerivatives, GradientHessianAndKKTMatrixMatchFiniteDifferences) {
  const bool weighted = GetParam();
  const Evaluated e = EvaluateAt(weighted, kT, kQ, kLambda);
  // Central differences err by about h^2 = 1e-12 in truncation and 1e-16 / 1e-6 = 1e-10 in
  // rounding, both below the 1e-8 allowed. A much smaller h would let the rounding part exceed it.
  const double h = 1e-6;
  for (int k = 0; k < 5; ++k) {
    std::vector<double> qp = kQ, qm = kQ, lp = kLambda, lm = kLambda;
    if (k < 3) {
      qp[k] += h;
      qm[k] -= h;
    } else {
      // Unknowns 3 and 4 are the multipliers, so k = 4 shifts lambda[1]. The objective does not
      // contain them, hence only the residual is differenced here.
      lp[k - 3] += h;
      lm[k - 3] -= h;
    }
    const Evaluated ep = EvaluateAt(weighted, kT, qp, lp), em = EvaluateAt(weighted, kT, qm, lm);
    if (k < 3) {
      EXPECT_NEAR(e.g[k], (ep.f - em.f) / (2 * h), 1e-8) << "gradient " << k;
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(e.H[j * 3 + k], (ep.g[j] - em.g[j]) / (2 * h), 1e-8) << j << "," << k;
    }
    for (int r = 0; r < 5; ++r) EXPECT_NEAR(e.K[r * 5 + k], (ep.F[r] - em.F[r]) / (2 * h), 1e-8) << r << "," << k;
  }
  // The KKT matrix is symmetric with an empty multiplier block, and the
  // dense form holds the same numbers.
  CTermModel model = FourBar();
  auto p = MakeProblem(model, weighted);
  SetState(*p, kT, kQ, kLambda, {});
  // The -1 filling shows up wherever the dense form fails to write a zero.
  std::vector<double> dense(25, -1.0);
  ASSERT_TRUE(p->EvaluateKKTMatrixDense(dense.data()).IsEmpty());
  EXPECT_EQ(dense, e.K);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(e.K[r * 5 + c], e.K[c * 5 + r]);
  for (int r = 3; r < 5; ++r)
    for (int c = 3; c < 5; ++c) EXPECT_EQ(e.K[r * 5 + c], 0.0);
  // Lagrangian and its gradient.
  double L = 0.0, phiH[2];
  std::vector<double> lg(3);
  ASSERT_TRUE(p->EvaluateLagrangian(L).IsEmpty());
  ASSERT_TRUE(p->EvaluateLagrangianGradient(lg.data()).IsEmpty());
  model.GetHardConstraintValues(phiH);
  EXPECT_NEAR(L, e.f + kLambda[0] * phiH[0] + kLambda[1] * phiH[1], 1e-14);
  // The upper three residual rows are the Lagrangian gradient g + Jh^T lambda.
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(lg[k], e.F[k]);
}

/// g_t, g_tt, H_t, H_v and both right-hand sides at one state.
struct Rates {
  std::vector<double> gt, gtt, Ht, Hv, vel, acc;
};

Rates RatesAt(bool weighted, const std::vector<double>& lambdaDot) {
  CTermModel model = FourBar();
  auto p = MakeProblem(model, weighted);
  SetState(*p, kT, kQ, kLambda, kQDot);
  // SetState does not cover multiplier velocities. They enter the acceleration right-hand side
  // together with the changing constraint Jacobian, so they must be set before it is evaluated.
  p->SetMultiplierVelocities(lambdaDot.data());
  CTensor1 gt, gtt;
  CTensor2 Ht, Hv;
  Rates r;
  r.vel.resize(5);
  r.acc.resize(5);
  EXPECT_TRUE(p->EvaluateObjectiveGradientTimeDerivative(gt).IsEmpty());
  EXPECT_TRUE(p->EvaluateObjectiveGradientSecondTimeDerivative(gtt).IsEmpty());
  EXPECT_TRUE(p->EvaluateObjectiveHessianTimeDerivative(Ht).IsEmpty());
  EXPECT_TRUE(p->EvaluateObjectiveHessianVelocityDerivative(Hv).IsEmpty());
  EXPECT_TRUE(p->EvaluateVelocityRHS(r.vel.data()).IsEmpty());
  EXPECT_TRUE(p->EvaluateAccelerationRHS(r.acc.data()).IsEmpty());
  r.gt = Dense(gt, 3);
  r.gtt = Dense(gtt, 3);
  r.Ht = Dense(Ht, 3, 3);
  r.Hv = Dense(Hv, 3, 3);
  return r;
}

std::vector<double> Along(const std::vector<double>& x, const std::vector<double>& xd, const std::vector<double>& xdd,
                          double s) {
  std::vector<double> y(x);
  // The factor 0.5 makes xdd the second derivative at s = 0. For x = 1.1, xd = 0.5, xdd = -0.4 and
  // s = 1e-4 this gives 1.1 + 5e-5 - 2e-9.
  for (size_t i = 0; i < x.size(); ++i) y[i] += xd[i] * s + 0.5 * xdd[i] * s * s;
  return y;
}

TEST_P(KinOptProblemDerivatives, TimeDerivativesAndRightHandSidesMatchFiniteDifferences) {
  const bool weighted = GetParam();
  const std::vector<double> lambdaDot = {0.3, 0.8}, qDdot = {-0.4, 0.6, 0.1}, lambdaDdot = {0.2, -0.5};
  const Rates r = RatesAt(weighted, lambdaDot);
  // Second differences divide by h^2, so rounding of 1e-16 becomes about 1e-8 here. The step of
  // 1e-6 used for first derivatives would raise it to about 1e-4, above the 1e-5 allowed.
  const double h = 1e-4;
  const Evaluated e0 = EvaluateAt(weighted, kT, kQ, kLambda);
  const Evaluated tp = EvaluateAt(weighted, kT + h, kQ, kLambda), tm = EvaluateAt(weighted, kT - h, kQ, kLambda);
  // Time stays at kT while the positions move along kQDot, which separates Hv from Ht, taken at
  // fixed positions.
  const Evaluated vp = EvaluateAt(weighted, kT, Along(kQ, kQDot, {0, 0, 0}, h), kLambda);
  const Evaluated vm = EvaluateAt(weighted, kT, Along(kQ, kQDot, {0, 0, 0}, -h), kLambda);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r.gt[k], (tp.g[k] - tm.g[k]) / (2 * h), 1e-7) << k;
    EXPECT_NEAR(r.gtt[k], (tp.g[k] + tm.g[k] - 2 * e0.g[k]) / (h * h), 1e-5) << k;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(r.Ht[j * 3 + k], (tp.H[j * 3 + k] - tm.H[j * 3 + k]) / (2 * h), 1e-7) << j << "," << k;
      EXPECT_NEAR(r.Hv[j * 3 + k], (vp.H[j * 3 + k] - vm.H[j * 3 + k]) / (2 * h), 1e-7) << j << "," << k;
    }
  }
  // Keeping F(q, lambda, t) constant demands K x' = -F_t, so this side is the negated time
  // derivative at fixed positions and multipliers.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.vel[i], -(tp.F[i] - tm.F[i]) / (2 * h), 1e-7) << i;
  // Along q(s), lambda(s), t + s: F'' = K [qdd; lambdadd] - acceleration RHS.
  auto F = [&](double s) {
    return EvaluateAt(weighted, kT + s, Along(kQ, kQDot, qDdot, s), Along(kLambda, lambdaDot, lambdaDdot, s)).F;
  };
  const std::vector<double> Fp = F(h), Fm = F(-h), F0 = F(0.0);
  const std::vector<double> xdd = {qDdot[0], qDdot[1], qDdot[2], lambdaDdot[0], lambdaDdot[1]};
  for (int i = 0; i < 5; ++i) {
    double Kx = 0.0;
    for (int j = 0; j < 5; ++j) Kx += e0.K[i * 5 + j] * xdd[j];
    // By the chain rule F'' is K x'' plus terms in the first derivatives, and the right-hand side
    // is minus those terms. This holds where F is not zero, so no position solve is needed first.
    EXPECT_NEAR(r.acc[i], Kx - (Fp[i] + Fm[i] - 2 * F0[i]) / (h * h), 2e-5) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndWeighted, KinOptProblemDerivatives, testing::Bool());

// Each pair (k, c) becomes a term c * q_k with a constant time factor, and the constant goes into
// the row's time polynomial. {{1, 2.0}, {3, 5.0}} with 0.0 is thus 2 q1 + 5 q3. Kind 1 makes a
// soft row, kind 0 a hard one.
Row Linear(std::vector<std::pair<int, double>> coefficients, double constant, int kind = 1, double weight = 1.0) {
  Row row;
  for (auto [k, c] : coefficients) row.terms.push_back({c, {{1, 0, 0, 0}}, k, kLinear});
  row.f.c[0] = constant;
  row.kind = kind;
  row.weight.c[0] = weight;
  return row;
}

TEST(KinOptProblem, WorkedExamples) {
  {  // Js (0, 1) -> 2, (0, 3) -> 5 and no second derivatives.
    // For linear rows H is Js^T Js: 2 * 2 = 4 at (1, 1), 2 * 5 = 10 at (1, 3) and (3, 1), 5 * 5 =
    // 25 at (3, 3). Zeros are not stored, hence four entries.
    CTermModel model(4, {Linear({{1, 2.0}, {3, 5.0}}, 0.0)});
    AMech::CKinOptProbConstrainedLeastSquare p(model);
    CTensor2 H;
    ASSERT_TRUE(p.EvaluateObjectiveHessian(H).IsEmpty());
    EXPECT_EQ(Dense(H, 4, 4), (std::vector<double>{0, 0, 0, 0, 0, 4, 0, 10, 0, 0, 0, 0, 0, 10, 0, 25}));
    EXPECT_EQ(H.GetNumberOfEntries(), 4u);
  }
  {  // Weight 4, phi = 3, one Js entry (0, 2) -> 1.
    // No positions are set, so phi = 3 relies on the model starting at q = 0. Then f = 0.5 * 4 *
    // 3^2 = 18, g = 4 * 3 = 12 and H = 4.
    CTermModel model(3, {Linear({{2, 1.0}}, 3.0, 1, 4.0)});
    AMech::CKinOptProbConstrainedDiagWeightedLeastSquare p(model);
    double f = 0.0;
    CTensor1 g;
    CTensor2 H;
    ASSERT_TRUE(p.EvaluateObjective(f).IsEmpty());
    ASSERT_TRUE(p.EvaluateObjectiveGradient(g).IsEmpty());
    ASSERT_TRUE(p.EvaluateObjectiveHessian(H).IsEmpty());
    EXPECT_EQ(f, 18.0);
    EXPECT_EQ(Dense(g, 3), (std::vector<double>{0, 0, 12}));
    EXPECT_EQ(Dense(H, 3, 3), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 4}));
  }
  {  // phi = q0^2 - t: g_t holds -2 q0 alone.
    Row row;
    // Two linear factors of q0 make the square and f supplies -t. From g = 2 q0 (q0^2 - t) follows
    // g_t = -2 q0, which is -3 at 1.5 whatever the time.
    row.terms = {{1.0, {{1, 0, 0, 0}}, 0, kLinear, 0, kLinear}};
    row.f.c[1] = -1.0;
    CTermModel model(1, {row});
    AMech::CKinOptProbConstrainedLeastSquare p(model);
    const double q0 = 1.5;
    p.SetPositions(&q0);
    CTensor1 gt;
    ASSERT_TRUE(p.EvaluateObjectiveGradientTimeDerivative(gt).IsEmpty());
    ASSERT_EQ(gt.GetNumberOfEntries(), 1u);
    EXPECT_EQ(gt.begin()->second, -3.0);
  }
}

TEST(KinOptProblem, EachModelQuantityIsFetchedOncePerConfiguration) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare p(model);
  SetState(p, kT, kQ, kLambda, kQDot);
  std::vector<double> r(5), dense(25);
  CTensor2 K;
  // The second inner pass must be served from stored results, or counts would reach 2.
  // SetPositions starts a new configuration even with equal values, so the next round counts 1
  // again and not 0.
  for (int round = 0; round < 2; ++round) {
    model.ResetCounts();
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(p.EvaluateKKTResidual(r.data()).IsEmpty());
      ASSERT_TRUE(p.EvaluateKKTMatrix(K).IsEmpty());
      ASSERT_TRUE(p.EvaluateKKTMatrixDense(dense.data()).IsEmpty());
      ASSERT_TRUE(p.EvaluateVelocityRHS(r.data()).IsEmpty());
      ASSERT_TRUE(p.EvaluateAccelerationRHS(r.data()).IsEmpty());
    }
    for (const auto& [name, count] : model.counts) EXPECT_EQ(count, 1) << name << " in round " << round;
    // The loop above would also pass with nothing recorded; the number of distinct queries rules
    // that out.
    EXPECT_EQ(model.counts.size(), 21u);
    p.SetPositions(kQ.data());
  }
}

TEST(KinOptProblem, NewMultipliersAndVelocitiesReachTheMatrixAndTheRightHandSide) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedLeastSquare p(model);
  SetState(p, kT, kQ, kLambda, kQDot);
  CTensor2 K;
  std::vector<double> acc(5);
  // Fills the stored results first; otherwise a failure to renew them after the setters below
  // could not show.
  ASSERT_TRUE(p.EvaluateKKTMatrix(K).IsEmpty());
  ASSERT_TRUE(p.EvaluateAccelerationRHS(acc.data()).IsEmpty());
  // New multipliers and velocities without new positions: the matrix and the
  // right-hand side equal those of a fresh problem in that state.
  const std::vector<double> lambda2 = {-1.0, 2.0}, qDot2 = {0.1, 0.9, -0.6};
  p.SetMultipliers(lambda2.data());
  p.SetVelocities(qDot2.data());
  CTermModel fresh = FourBar();
  AMech::CKinOptProbConstrainedLeastSquare q(fresh);
  SetState(q, kT, kQ, lambda2, qDot2);
  CTensor2 K1, K2;
  std::vector<double> acc1(5), acc2(5);
  ASSERT_TRUE(p.EvaluateKKTMatrix(K1).IsEmpty());
  ASSERT_TRUE(q.EvaluateKKTMatrix(K2).IsEmpty());
  ASSERT_TRUE(p.EvaluateAccelerationRHS(acc1.data()).IsEmpty());
  ASSERT_TRUE(q.EvaluateAccelerationRHS(acc2.data()).IsEmpty());
  EXPECT_EQ(Dense(K1, 5, 5), Dense(K2, 5, 5));
  // If the new multipliers left the matrix unchanged, a stale one would pass the comparison above.
  EXPECT_NE(Dense(K1, 5, 5), Dense(K, 5, 5));
  EXPECT_EQ(acc1, acc2);
}

TEST(KinOptProblem, RateOperationsNeedVelocitiesOfTheCoordinates) {
  CFewerVelocities model(3, FourBar().GetRows());
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare p(model);
  SetState(p, kT, kQ, kLambda, kQDot);
  CTensor1 g1;
  CTensor2 g2;
  // The 7s differ from the zeros expected below, so a refused right-hand side is seen to clear its
  // output.
  std::vector<double> r(5, 7.0);
  const std::string na = "Function not available";
  EXPECT_EQ(p.EvaluateObjectiveGradientTimeDerivative(g1).what(), na);
  EXPECT_EQ(p.EvaluateObjectiveGradientSecondTimeDerivative(g1).what(), na);
  EXPECT_EQ(p.EvaluateObjectiveHessianTimeDerivative(g2).what(), na);
  EXPECT_EQ(p.EvaluateObjectiveHessianVelocityDerivative(g2).what(), na);
  EXPECT_EQ(p.EvaluateVelocityRHS(r.data()).what(), na);
  EXPECT_EQ(p.EvaluateAccelerationRHS(r.data()).what(), na);
  EXPECT_EQ(r, std::vector<double>(5, 0.0));
  // The position-level quantities are not affected.
  EXPECT_TRUE(p.EvaluateKKTResidual(r.data()).IsEmpty());
}

TEST(KinOptProblem, AFailingModelQueryIsReturnedAndAskedAgain) {
  for (const char* query : {"SoftJac", "HardJac", "HardHess", "Weights", "SoftHess"}) {
    CTermModel model = FourBar();
    AMech::CKinOptProbConstrainedDiagWeightedLeastSquare p(model);
    SetState(p, kT, kQ, kLambda, {});
    model.failing = query;
    std::vector<double> dense(25, 1.0);
    EXPECT_STREQ(p.EvaluateKKTMatrixDense(dense.data()).what(), "model query failed") << query;
    EXPECT_EQ(dense, std::vector<double>(25, 0.0)) << query;
    std::vector<double> rate(25, 1.0);
    EXPECT_TRUE(p.EvaluateVelocityKKTMatrixDense(rate.data()).IsEmpty()) << query;
    EXPECT_EQ(rate, std::vector<double>(25, 0.0)) << query;
    model.failing.clear();
    ASSERT_TRUE(p.EvaluateKKTMatrixDense(dense.data()).IsEmpty()) << query;
    // Three calls, three asks: a failed answer is not stored, so the query is repeated and can
    // succeed without the state being set again.
    EXPECT_EQ(model.counts[query], 3) << query;
  }
}

TEST(KinOptProblem, WithoutHardOrWithoutSoftConstraints) {
  {  // mh = 0: the residual is the gradient, the matrix H.
    CTermModel model(2, {Linear({{0, 1.0}, {1, 2.0}}, -1.0), Linear({{1, 1.0}}, 0.5)});
    AMech::CKinOptProbConstrainedLeastSquare p(model);
    const std::vector<double> q = {0.2, 0.3};
    p.SetPositions(q.data());
    std::vector<double> r(2);
    CTensor2 K;
    ASSERT_TRUE(p.EvaluateKKTResidual(r.data()).IsEmpty());
    ASSERT_TRUE(p.EvaluateKKTMatrix(K).IsEmpty());
    // phi = (-0.2, 0.8): g = Js^T phi.
    EXPECT_NEAR(r[0], -0.2, 1e-15);
    EXPECT_NEAR(r[1], -0.4 + 0.8, 1e-15);
    EXPECT_EQ(Dense(K, 2, 2), (std::vector<double>{1, 2, 2, 5}));
  }
  {  // ms = 0: zero objective, the matrix holds the Jh blocks only.
    CTermModel model(2, {Linear({{0, 3.0}}, 1.0, 0)});
    AMech::CKinOptProbConstrainedLeastSquare p(model);
    double f = -1.0;
    CTensor1 g;
    CTensor2 K;
    ASSERT_TRUE(p.EvaluateObjective(f).IsEmpty());
    ASSERT_TRUE(p.EvaluateObjectiveGradient(g).IsEmpty());
    ASSERT_TRUE(p.EvaluateKKTMatrix(K).IsEmpty());
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(g.GetNumberOfEntries(), 0u);
    // The hard row 3 q0 + 1 adds one multiplier as unknown 2, so its coefficient stands at (0, 2)
    // and (2, 0).
    EXPECT_EQ(Dense(K, 3, 3), (std::vector<double>{0, 0, 3, 0, 0, 0, 3, 0, 0}));
  }
}

TEST(KinOptProblem, WeightsScaleTheObjectiveTerms) {
  // Unit weights give the plain problem; doubled weights double f, g and the
  // Gauss-Newton block and leave the Jh blocks.
  auto evaluate = [](double scale, bool weighted) {
    std::vector<Row> rows = FourBar().GetRows();
    for (Row& row : rows) row.weight = Poly{{scale, 0.0, 0.0, 0.0}};
    CTermModel model(3, rows);
    auto p = MakeProblem(model, weighted);
    SetState(*p, kT, kQ, kLambda, {});
    double f = 0.0;
    std::vector<double> r(5), dense(25);
    EXPECT_TRUE(p->EvaluateObjective(f).IsEmpty());
    EXPECT_TRUE(p->EvaluateKKTResidual(r.data()).IsEmpty());
    EXPECT_TRUE(p->EvaluateKKTMatrixDense(dense.data()).IsEmpty());
    // The result is laid out as f, five residual entries and 25 matrix entries, which puts matrix
    // entry (r, c) at 6 + r * 5 + c.
    r.insert(r.begin(), f);
    r.insert(r.end(), dense.begin(), dense.end());
    return r;
  };
  const auto plain = evaluate(1.0, false), unit = evaluate(1.0, true);
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_NEAR(unit[i], plain[i], 1e-15) << i;
  const auto twice = evaluate(2.0, true);
  // Of the first six numbers only f is compared: the coordinate rows of the residual also hold
  // Jh^T lambda, which the weights do not scale.
  EXPECT_NEAR(twice[0], 2 * unit[0], 1e-15);
  // The multiplier rows and the Jh columns do not change.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c)
      if (r >= 3 || c >= 3) EXPECT_EQ(twice[6 + r * 5 + c], unit[6 + r * 5 + c]);
}

}  // namespace
