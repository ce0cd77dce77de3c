#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "VynModelLib/SPSheetVel.h"
#include "WrapTestUtil.h"
#include "math/opt/SolverErrVal.h"

namespace {

constexpr int kPoints = 6;

/// A string from a moving origin to a moving insertion, pressed onto a plane
/// that turns and rises with time t.
struct MovingPlane {
  double t;
  void Normal(double n[3], double nDot[3]) const {
    const double m[3] = {0.2 + 0.5 * t, 0.1, 1.0}, mDot[3] = {0.5, 0.0, 0.0};
    const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    for (int a = 0; a < 3; ++a) n[a] = m[a] / len;
    const double along = n[0] * mDot[0] + n[1] * mDot[1] + n[2] * mDot[2];
    for (int a = 0; a < 3; ++a) nDot[a] = (mDot[a] - n[a] * along) / len;
  }
  double Offset() const { return 0.35 + 0.3 * t; }
  static constexpr double kOffsetRate = 0.3;
  void Ends(double o[3], double e[3]) const {
    o[0] = 0.0, o[1] = 0.1 * t, o[2] = 0.0;
    e[0] = 1.0, e[1] = 0.0, e[2] = 0.05 * t;
  }
  static constexpr double kOriginRate[3] = {0.0, 0.1, 0.0};
  static constexpr double kInsertionRate[3] = {0.0, 0.0, 0.05};
};

void SolvePosition(SPSheetPos& p, const MovingPlane& plane, int contacts = kPoints - 1) {
  double n[3], nDot[3], o[3], e[3];
  plane.Normal(n, nDot);
  plane.Ends(o, e);
  p.Reset(kPoints);
  const double c[3] = {-n[0], -n[1], -n[2]};
  // The last point is left free of the plane.
  for (int i = 0; i < contacts; ++i) p.AddContact(i, i + 1, c, -plane.Offset());
  p.SetStringEnds(o, e, 0);
  p.Assemble();
  ASSERT_TRUE(p.Solve(0.0).IsEmpty());
  p.ClassifyConstraints();
}

/// One velocity step for the active rows of the position problem; `scale`
/// multiplies every rate so that a second step differs from the first.
t_ErrVal SolveVelocity(SPSheetVel& v, const SPSheetPos& p, const MovingPlane& plane, bool full, double scale = 1.0,
                       const double* curvature = nullptr) {
  double n[3], nDot[3];
  plane.Normal(n, nDot);
  static const double kFlat[9] = {};
  const double* flat = curvature ? curvature : kFlat;
  v.Prepare(full);
  for (uint64_t k = 1; k <= p.ContactCount; ++k) {
    if (p.GetConstraintState(k) == 0) continue;
    const int i = static_cast<int>(k - 1);
    const double point[3] = {p.Solution[i], p.Solution[i + kPoints], p.Solution[i + 2 * kPoints]};
    const double rates[3] = {-nDot[0] * scale, -nDot[1] * scale, -nDot[2] * scale};
    const double rhs =
        -MovingPlane::kOffsetRate * scale - (rates[0] * point[0] + rates[1] * point[1] + rates[2] * point[2]);
    v.AddContact(k, k, rates, rhs, flat);
  }
  double o[3], e[3];
  for (int a = 0; a < 3; ++a) o[a] = MovingPlane::kOriginRate[a] * scale, e[a] = MovingPlane::kInsertionRate[a] * scale;
  v.SetStringEnds(o, e, 0);
  const t_ErrVal assembled = v.Assemble();
  if (!assembled.IsEmpty()) return assembled;
  return v.Solve(0.0);
}

class VelocityForms : public testing::TestWithParam<int> {};

TEST_P(VelocityForms, MatchesCentralDifferencesOfPositions) {
  const double t = 0.2, h = 1e-4;
  SPSheetPos before(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SPSheetPos after(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SPSheetPos now(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  for (SPSheetPos* p : {&before, &after, &now}) p->Tolerance = 1e-11;
  SolvePosition(before, {t - h});
  SolvePosition(after, {t + h});
  SolvePosition(now, {t});
  ASSERT_GT(now.ActiveRowCount, 1u);

  SPSheetVel v(now, 0.0);
  ASSERT_TRUE(SolveVelocity(v, now, {t}, true).IsEmpty());
  for (int k = 0; k < 3 * kPoints; ++k)
    EXPECT_NEAR(v.Solution[k], (after.Solution[k] - before.Solution[k]) / (2 * h), 1e-6) << k;
}

TEST_P(VelocityForms, SimplifiedStepsReproduceFullSteps) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel simplified(p, 0.0), full(p, 0.0);
  ASSERT_TRUE(SolveVelocity(simplified, p, {0.2}, true).IsEmpty());
  for (double scale : {1.0, -2.0, 0.5}) {
    ASSERT_TRUE(SolveVelocity(simplified, p, {0.2}, false, scale).IsEmpty());
    EXPECT_FALSE(simplified.FullMode);
    ASSERT_TRUE(SolveVelocity(full, p, {0.2}, true, scale).IsEmpty());
    for (int k = 0; k < 3 * kPoints; ++k) EXPECT_NEAR(simplified.Solution[k], full.Solution[k], 1e-9) << k;
  }
}

TEST_P(VelocityForms, PenaltyLeavesVelocitiesUnchanged) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel plain(p, 0.0), penalised(p, 10.0);
  ASSERT_TRUE(SolveVelocity(plain, p, {0.2}, true).IsEmpty());
  ASSERT_TRUE(SolveVelocity(penalised, p, {0.2}, true).IsEmpty());
  // The penalty adds rho A^T A to the stiffness and rho A^T b to the linear term.
  const auto& A = plain.EqualityDense;
  ASSERT_GT(A.GetRows(), 0);
  const auto grown = penalised.Stiffness.ToDense(), base = plain.Stiffness.ToDense();
  for (int r = 0; r < 3 * kPoints; ++r) {
    double atb = 0.0;
    for (int i = 0; i < A.GetRows(); ++i) atb += A(i, r) * plain.EqualityRhs[i];
    EXPECT_NEAR(penalised.LinearTerm[r] - plain.LinearTerm[r], 10.0 * atb, 1e-12) << r;
    for (int c = 0; c < 3 * kPoints; ++c) {
      double ata = 0.0;
      for (int i = 0; i < A.GetRows(); ++i) ata += A(i, r) * A(i, c);
      EXPECT_NEAR(grown(r, c) - base(r, c), 10.0 * ata, 1e-12) << r << "," << c;
    }
  }
  for (int k = 0; k < 3 * kPoints; ++k) EXPECT_NEAR(penalised.Solution[k], plain.Solution[k], 1e-8) << k;
}

TEST_P(VelocityForms, SimplifiedStepBeforeAnyFullStepRunsFull) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel early(p, 0.0), full(p, 0.0);
  ASSERT_TRUE(SolveVelocity(early, p, {0.2}, false).IsEmpty());
  EXPECT_TRUE(early.FullMode);
  ASSERT_TRUE(SolveVelocity(full, p, {0.2}, true).IsEmpty());
  for (int k = 0; k < 3 * kPoints; ++k) EXPECT_NEAR(early.Solution[k], full.Solution[k], 1e-12) << k;
}

// The velocity problem keeps its solvers and its stiffness storage between
// steps. Steps with other active rows (none at all among them) and
// simplified steps in between must leave no trace: the repeated step is the
// step of a new problem, to the bit.
TEST_P(VelocityForms, StepAfterOtherStepsIsTheFreshStepToTheBit) {
  // A curved contact: the stiffness changes with the position multipliers.
  const double curved[9] = {0.3, 0.0, 0.0, 0.0, 0.2, 0.0, 0.0, 0.0, 0.1};
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, GetParam(), nullptr, nullptr);
  SPSheetVel kept(p, 0.0);
  for (const auto& [t, contacts] : {std::pair{0.35, kPoints - 1}, {0.5, 2}, {0.8, 0}, {0.5, kPoints - 1}}) {
    SolvePosition(p, {t}, contacts);
    ASSERT_TRUE(SolveVelocity(kept, p, {t}, true, 1.0, curved).IsEmpty());
    ASSERT_TRUE(SolveVelocity(kept, p, {t}, false, -2.0, curved).IsEmpty());
  }
  SolvePosition(p, {0.2});
  ASSERT_GT(p.ActiveRowCount, 3u);
  ASSERT_TRUE(SolveVelocity(kept, p, {0.2}, true, 1.0, curved).IsEmpty());
  SPSheetVel fresh(p, 0.0);
  ASSERT_TRUE(SolveVelocity(fresh, p, {0.2}, true, 1.0, curved).IsEmpty());
  for (int k = 0; k < 3 * kPoints; ++k) EXPECT_EQ(kept.Solution[k], fresh.Solution[k]) << k;
  for (int k = 0; k < fresh.EqualityMultipliers.GetRows(); ++k)
    EXPECT_EQ(kept.EqualityMultipliers[k], fresh.EqualityMultipliers[k]) << k;
  ASSERT_TRUE(SolveVelocity(kept, p, {0.2}, false, 0.5, curved).IsEmpty());
  ASSERT_TRUE(SolveVelocity(fresh, p, {0.2}, false, 0.5, curved).IsEmpty());
  for (int k = 0; k < 3 * kPoints; ++k) EXPECT_EQ(kept.Solution[k], fresh.Solution[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Codes, VelocityForms, testing::Values(SPSolverFull, SPSolverModes),
                         [](const auto& info) { return info.param == SPSolverFull ? "Full" : "Modes"; });

TEST(SPSheetVel, EqualEndVelocitiesMoveEveryPointRigidly) {
  struct Case {
    double v[3];
  };
  const Case cases[] = {{{0, 0, 0}}, {{1.5, -0.5, 2.0}}};
  for (int code : {SPSolverFull, SPSolverModes})
    for (const Case& c : cases) {
      SPSheetPos p(4, 2, 1.3, 0.6, 1, code, nullptr, nullptr);
      SPSheetVel v(p, 5.0);
      v.Prepare(true);
      for (uint64_t s = 0; s < 2; ++s) v.SetStringEnds(c.v, c.v, s);
      ASSERT_TRUE(v.Assemble().IsEmpty());
      ASSERT_TRUE(v.Solve(0.0).IsEmpty());
      for (int k = 0; k < 24; ++k) EXPECT_NEAR(v.Solution[k], c.v[k / 8], 1e-12) << k;
    }
}

TEST(SPSheetVel, EqualityLinearRowIsLoggedAndIgnored) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel plain(p, 0.0), withRow(p, 0.0);
  ASSERT_TRUE(SolveVelocity(plain, p, {0.2}, true).IsEmpty());
  // The step of SolveVelocity with one equality row added before the ends.
  double n[3], nDot[3];
  MovingPlane{0.2}.Normal(n, nDot);
  withRow.Prepare(true);
  const double flat[9] = {};
  for (uint64_t k = 1; k <= p.ContactCount; ++k) {
    if (p.GetConstraintState(k) == 0) continue;
    const int i = static_cast<int>(k - 1);
    const double rates[3] = {-nDot[0], -nDot[1], -nDot[2]};
    const double rhs = -MovingPlane::kOffsetRate - (rates[0] * p.Solution[i] + rates[1] * p.Solution[i + kPoints] +
                                                    rates[2] * p.Solution[i + 2 * kPoints]);
    withRow.AddContact(k, k, rates, rhs, flat);
  }
  std::vector<double> row(3 * kPoints, 1.0);
  testing::internal::CaptureStdout();
  withRow.AddLinearConstraintRate(0, row.data(), 3.0, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sorry, linear equality constraints are not handled yet\n");
  withRow.SetStringEnds(MovingPlane::kOriginRate, MovingPlane::kInsertionRate, 0);
  ASSERT_TRUE(withRow.Assemble().IsEmpty());
  ASSERT_TRUE(withRow.Solve(0.0).IsEmpty());
  for (int k = 0; k < 3 * kPoints; ++k) EXPECT_EQ(withRow.Solution[k], plain.Solution[k]) << k;
}

// A second derivative that makes the velocity stiffness indefinite: the full
// step reports it, its solve refuses to run, and the next step asked for as
// simplified is run as a full one.
TEST(SPSheetVel, FailedFactorisationLeavesNoStiffnessBehind) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  SolvePosition(p, {0.2});
  uint64_t k = 1;
  while (p.GetConstraintState(k) != 1) ++k;
  ASSERT_GT(p.InequalityMultipliers[static_cast<int>(k - 1)], 1e-6);
  SPSheetVel v(p, 0.0);
  v.Prepare(true);
  double curvature[9] = {};
  for (int a = 0; a < 3; ++a) curvature[4 * a] = -1e6 / p.InequalityMultipliers[static_cast<int>(k - 1)];
  const double rates[3] = {0, 0, 0};
  v.AddContact(k, k, rates, 0.0, curvature);
  EXPECT_TRUE(v.Assemble().IsSameAs(SPSheetErr::VelocityFactorization()));
  EXPECT_TRUE(v.Solve(0.0).IsSameAs(AMath::SolverErr::SheetSingularKKT()));
  v.Prepare(false);
  EXPECT_TRUE(v.FullMode);
}

}  // namespace

// The sheet of the position references with its contact, distance and
// linear rows all active: the velocity rows take the position multipliers
// in row order (contacts, distance rows at zero, linear rows), the velocities
// meet every velocity row, and both forms agree.
TEST(SPSheetVel, SheetRowsTakeTheirOwnMultipliers) {
  const wraptest::PositionCase& c = wraptest::PositionCases()[2];
  std::vector<std::vector<double>> solutions;
  for (int code : {SPSolverFull, SPSolverModes}) {
    auto p = wraptest::MakeProblem(c, code);
    ASSERT_TRUE(wraptest::PoseAndSolve(*p, c).IsEmpty());
    p->ClassifyConstraints();
    const int nVar = 3 * static_cast<int>(p->PointCount);
    SPSheetVel v(*p, 0.0);
    v.Prepare(true);
    const double rates[3] = {0.0, 0.1, -0.2}, flat[9] = {};
    for (size_t k = 0; k < c.contacts.size(); ++k) v.AddContact(k + 1, c.contacts[k].point, rates, 0.05 * k, flat);
    std::vector<double> gradient(nVar, 0.0), curvature(nVar * nVar, 0.0);
    for (size_t e = 0; e < c.distances[0].columns.size(); ++e)
      gradient[c.distances[0].columns[e]] = c.distances[0].values[e];
    v.AddDistanceConstraintRate(0, gradient.data(), -0.1, curvature.data());
    std::vector<double> linearRate(nVar, 0.0);
    linearRate[3] = 0.5;
    const uint64_t linearRow = c.contacts.size() + 1;
    v.AddLinearConstraintRate(linearRow, linearRate.data(), 0.2, false);
    for (size_t s = 0; s < c.ends.size(); ++s) {
      const double origin[3] = {0.0, 0.1 * s, 0.0}, insertion[3] = {0.2, 0.0, 0.0};
      v.SetStringEnds(origin, insertion, s);
    }
    ASSERT_TRUE(v.Assemble().IsEmpty());
    ASSERT_TRUE(v.Solve(0.0).IsEmpty());
    const int me = v.EqualityDense.GetRows();
    ASSERT_EQ(me, 6);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(v.RateMultipliers[r], p->InequalityMultipliers[r]);
    EXPECT_EQ(v.RateMultipliers[4], 0.0);
    EXPECT_EQ(v.RateMultipliers[5], p->InequalityMultipliers[static_cast<int>(linearRow)]);
    EXPECT_GT(v.RateMultipliers[5], 1e-6);
    for (int r = 0; r < me; ++r) {
      double row = 0.0;
      for (int j = 0; j < nVar; ++j) row += v.EqualityDense(r, j) * v.Solution[j];
      EXPECT_NEAR(row, v.EqualityRhs[r], 1e-9) << "row " << r;
    }
    solutions.emplace_back(v.Solution.GetData(), v.Solution.GetData() + nVar);
  }
  for (size_t k = 0; k < solutions[0].size(); ++k) EXPECT_NEAR(solutions[0][k], solutions[1][k], 1e-8) << k;
}

namespace {

// The reduced solve reads the stiffness inverse only at the loaded
// coordinates, and only those columns are formed. With rho 0 and flat
// contacts the velocity stiffness is the position stiffness whatever the
// rows, so steps with fewer or more contacts form the shared columns in
// other groups: each column must come out the same to the bit, and must
// solve the stiffness (checked by multiplying back). Few contacts form the
// columns by the update of the position inverse, many by the dense factor;
// each pair of steps stays on one of the two.
TEST(SPSheetVel, FormedInverseColumnsSolveTheStiffnessWhateverTheirGroup) {
  for (const auto& [fewer, more] : {std::pair{1, 2}, {4, kPoints - 1}}) {
    SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
    std::vector<std::vector<double>> columns[2];
    std::vector<int> formed[2];
    const int nVar = 3 * kPoints;
    for (int step = 0; step < 2; ++step) {
      SolvePosition(p, {0.2}, step == 0 ? fewer : more);
      SPSheetVel v(p, 0.0);
      ASSERT_TRUE(SolveVelocity(v, p, {0.2}, true).IsEmpty());
      const auto P = v.Stiffness.ToDense();
      for (int j = 0; j < nVar; ++j) {
        const double* column = v.StiffnessInverse.GetData() + static_cast<size_t>(j) * nVar;
        if (v.UsedCoordinates[j] == 0) {
          for (int r = 0; r < nVar; ++r) EXPECT_TRUE(std::isnan(column[r])) << j << "," << r;
          continue;
        }
        formed[step].push_back(j);
        columns[step].emplace_back(column, column + nVar);
        for (int r = 0; r < nVar; ++r) {
          double product = 0.0;
          for (int k = 0; k < nVar; ++k) product += P(r, k) * column[k];
          EXPECT_NEAR(product, r == j ? 1.0 : 0.0, 1e-12) << j << "," << r;
        }
      }
    }
    ASSERT_GT(formed[1].size(), formed[0].size()) << fewer;
    int shared = 0;
    for (size_t a = 0; a < formed[0].size(); ++a)
      for (size_t b = 0; b < formed[1].size(); ++b)
        if (formed[0][a] == formed[1][b]) {
          ++shared;
          EXPECT_EQ(columns[0][a], columns[1][b]) << fewer << ": column " << formed[0][a];
        }
    EXPECT_GE(shared, 6) << fewer;
  }
}

// Velocity stiffness P + C + rho A^T A summed here, dense, from the
// position stiffness, the contacts' weighted curvatures and the rows.
std::vector<double> SummedVelocityStiffness(const SPSheetPos& p, const SPSheetVel& v, double rho) {
  const int nVar = 3 * static_cast<int>(p.PointCount);
  const auto P = p.Stiffness.ToDense();
  std::vector<double> sum(static_cast<size_t>(nVar) * nVar);
  const auto& A = v.EqualityDense;
  for (int c = 0; c < nVar; ++c)
    for (int r = 0; r < nVar; ++r) {
      double ata = 0.0;
      for (int i = 0; i < A.GetRows(); ++i) ata += A(i, r) * A(i, c);
      sum[r + static_cast<size_t>(c) * nVar] = P(r, c) + v.CurvatureMatrix(r, c) + rho * ata;
    }
  return sum;
}

// A full step whose stiffness changes on a few coordinates forms its inverse
// columns from the position inverse by an update of that rank. Whatever the
// change (none, curved contacts under the penalty, a curvature that takes
// stiffness away, one that leaves the z coordinates as they were, a
// distance row coupling two points) the sparse stiffness
// must be the summed one and every formed column must solve it; a point's
// velocity is then the one the dense factor gives, to rounding.
TEST(SPSheetVel, UpdatedInverseColumnsSolveTheSummedStiffness) {
  struct Case {
    const char* name;
    double rho;
    double curvature[9];
    int contacts;
    bool distanceRow;
  };
  const Case cases[] = {
      {"flat, no penalty", 0.0, {}, 2, false},
      {"curved, penalty", 1000.0, {0.9, 0.2, 0.0, 0.2, 0.6, 0.0, 0.0, 0.0, 0.3}, 2, false},
      {"softening curvature", 0.0, {-4.0, 0.5, 0.0, 0.5, -3.0, 0.0, 0.0, 0.0, -2.0}, 2, false},
      {"curvature without z (z leaves the update)", 0.0, {0.9, 0.2, 0.0, 0.2, 0.6, 0.0, 0.0, 0.0, 0.0}, 2, false},
      {"distance row, penalty", 10.0, {0.3, 0.0, 0.0, 0.0, 0.2, 0.0, 0.0, 0.0, 0.1}, 1, true},
  };
  const int nVar = 3 * kPoints;
  for (const Case& c : cases) {
    SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
    SolvePosition(p, {0.2}, c.contacts);
    // The curvature enters weighted with the multiplier: scaled so that its
    // weighted size is the case's.
    uint64_t k = 1;
    while (p.GetConstraintState(k) == 0) ++k;
    const double z = p.InequalityMultipliers[static_cast<int>(k - 1)];
    ASSERT_GT(z, 1e-6) << c.name;
    double curvature[9];
    for (int e = 0; e < 9; ++e) curvature[e] = c.curvature[e] / z;
    const auto step = [&](SPSheetVel& v) {
      v.Prepare(true);
      const double rates[3] = {0.01, -0.02, 0.03};
      for (uint64_t row = 1; row <= p.ContactCount; ++row)
        if (p.GetConstraintState(row) != 0) v.AddContact(row, row, rates, 0.01, curvature);
      if (c.distanceRow) {
        // Points 2 and 4 (0-based), on the block of their coordinates.
        std::vector<int> block;
        for (int point : {2, 4})
          for (int a = 0; a < 3; ++a) block.push_back(point + a * kPoints);
        std::vector<double> gradient(nVar, 0.0), H(static_cast<size_t>(nVar) * nVar, 0.0);
        for (size_t e = 0; e < block.size(); ++e) gradient[block[e]] = e % 2 == 0 ? 0.5 : -0.5;
        for (int b : block)
          for (int a : block) H[a + static_cast<size_t>(b) * nVar] = a % kPoints == b % kPoints ? 0.4 : -0.1;
        v.AddDistanceConstraintRate(0, gradient.data(), -0.02, H.data(), block.data(), static_cast<int>(block.size()));
      }
      v.SetStringEnds(MovingPlane::kOriginRate, MovingPlane::kInsertionRate, 0);
      const t_ErrVal assembled = v.Assemble();
      return assembled.IsEmpty() ? v.Solve(0.0) : assembled;
    };
    SPSheetVel v(p, c.rho), whole(p, c.rho);
    ASSERT_TRUE(step(v).IsEmpty()) << c.name;
    // The whole problem's solver factors the sparse stiffness itself.
    whole.SolverCode = SPSolverFull;
    ASSERT_TRUE(step(whole).IsEmpty()) << c.name;
    for (int e = 0; e < nVar; ++e) EXPECT_NEAR(v.Solution[e], whole.Solution[e], 1e-9) << c.name << " " << e;
    const std::vector<double> sum = SummedVelocityStiffness(p, v, c.rho);
    double scale = 0.0;
    for (double e : sum) scale = std::max(scale, std::fabs(e));
    const auto P = v.Stiffness.ToDense();
    for (int col = 0; col < nVar; ++col)
      for (int r = 0; r < nVar; ++r)
        EXPECT_NEAR(P(r, col), sum[r + static_cast<size_t>(col) * nVar], 1e-14 * scale)
            << c.name << " " << r << "," << col;
    int formed = 0;
    for (int j = 0; j < nVar; ++j) {
      if (v.UsedCoordinates[j] == 0) continue;
      ++formed;
      const double* column = v.StiffnessInverse.GetData() + static_cast<size_t>(j) * nVar;
      for (int r = 0; r < nVar; ++r) {
        double product = 0.0;
        for (int e = 0; e < nVar; ++e) product += sum[r + static_cast<size_t>(e) * nVar] * column[e];
        EXPECT_NEAR(product, r == j ? 1.0 : 0.0, 1e-12 * scale) << c.name << " column " << j << " row " << r;
      }
    }
    EXPECT_GT(formed, 0) << c.name;
  }
}

// A simplified step keeps the stiffness of the last full step, and forms
// the columns that step did not load: here a linear row on x alone whose
// rate turns to y. Those columns must solve the kept stiffness, also when
// the position inverse the update reads has been rebuilt since (other
// springs).
TEST(SPSheetVel, ColumnsFormedByASimplifiedStepSolveTheKeptStiffness) {
  const int nVar = 3 * kPoints, x2 = 2, y2 = 2 + kPoints;
  for (bool rebuilt : {false, true}) {
    SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
    // A straight string from (0, 0, 0) to (1, 0, 0) with x of point 2
    // held at 0.6 or more (free, it would be 3/7).
    p.Reset(kPoints);
    std::vector<double> row(nVar, 0.0);
    row[x2] = -1.0;
    p.AddLinearConstraint(row.data(), -0.6, false);
    const double origin[3] = {0.0, 0.0, 0.0}, insertion[3] = {1.0, 0.0, 0.0};
    p.SetStringEnds(origin, insertion, 0);
    p.Assemble();
    ASSERT_TRUE(p.Solve(0.0).IsEmpty());
    p.ClassifyConstraints();
    ASSERT_EQ(p.GetConstraintState(1), 1);
    SPSheetVel v(p, 10.0);
    const auto step = [&](bool full, double turn) {
      v.Prepare(full);
      std::vector<double> rates(nVar, 0.0);
      rates[y2] = turn;
      v.AddLinearConstraintRate(0, rates.data(), 0.05, false);
      v.SetStringEnds(MovingPlane::kOriginRate, MovingPlane::kInsertionRate, 0);
      const t_ErrVal assembled = v.Assemble();
      return assembled.IsEmpty() ? v.Solve(0.0) : assembled;
    };
    ASSERT_TRUE(step(true, 0.0).IsEmpty());
    ASSERT_EQ(v.UsedCoordinates[y2], 0);
    const auto kept = v.Stiffness.ToDense();
    if (rebuilt) {
      p.LongitudinalStiffnessArg = 3.0;
      p.BuildUniformSheetStiffness();
      ASSERT_NE(p.Stiffness.ToDense()(0, 0), kept(0, 0));
    }
    ASSERT_TRUE(step(false, 0.4).IsEmpty());
    ASSERT_FALSE(v.FullMode);
    ASSERT_EQ(v.UsedCoordinates[y2], 1);
    for (int j = 0; j < nVar; ++j) {
      if (v.UsedCoordinates[j] == 0) continue;
      const double* column = v.StiffnessInverse.GetData() + static_cast<size_t>(j) * nVar;
      for (int r = 0; r < nVar; ++r) {
        double product = 0.0;
        for (int e = 0; e < nVar; ++e) product += kept(r, e) * column[e];
        EXPECT_NEAR(product, r == j ? 1.0 : 0.0, 1e-12) << rebuilt << ": " << j << "," << r;
      }
    }
  }
}

// Two full steps with the same rows load the same coordinates; the second
// one's other curvature makes another stiffness, whose inverse the reduced
// solve must read anew: the step is a fresh problem's step, to the bit.
TEST(SPSheetVel, FullStepWithOtherCurvatureIsTheFreshStepToTheBit) {
  const double gentle[9] = {0.1, 0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 0.1};
  const double steep[9] = {0.9, 0.2, 0.0, 0.2, 0.6, 0.0, 0.0, 0.0, 0.3};
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel kept(p, 0.0), fresh(p, 0.0), other(p, 0.0);
  ASSERT_TRUE(SolveVelocity(kept, p, {0.2}, true, 1.0, gentle).IsEmpty());
  ASSERT_TRUE(SolveVelocity(kept, p, {0.2}, true, 1.0, steep).IsEmpty());
  ASSERT_TRUE(SolveVelocity(fresh, p, {0.2}, true, 1.0, steep).IsEmpty());
  ASSERT_TRUE(SolveVelocity(other, p, {0.2}, true, 1.0, gentle).IsEmpty());
  bool moved = false;
  for (int k = 0; k < 3 * kPoints; ++k) {
    EXPECT_EQ(kept.Solution[k], fresh.Solution[k]) << k;
    moved = moved || std::fabs(fresh.Solution[k] - other.Solution[k]) > 1e-9;
  }
  EXPECT_TRUE(moved) << "the curvature does not change the velocities: the case shows nothing";
}

// A distance row whose second derivative lives on the block of its points'
// coordinates adds the same stiffness and gives the same velocities as the
// row given dense, to the bit, over curvature already there from a curved
// contact; a point listed twice counts once.
TEST(SPSheetVel, DistanceRowOnItsBlockIsTheDenseRowToTheBit) {
  struct Case {
    const char* name;
    std::vector<int> points;  // 0-based, in the order the list has them
  };
  const Case cases[] = {{"pair", {1, 3}}, {"chain with a repeat", {4, 2, 3, 2}}, {"every point", {0, 1, 2, 3, 4, 5}}};
  const double curved[9] = {0.3, 0.05, 0.0, 0.05, 0.2, 0.0, 0.0, 0.0, 0.1};
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
  SolvePosition(p, {0.2});
  const int nVar = 3 * kPoints;
  for (const Case& c : cases) {
    std::vector<int> block;
    for (int point : c.points)
      for (int a = 0; a < 3; ++a)
        if (std::find(block.begin(), block.end(), point + a * kPoints) == block.end())
          block.push_back(point + a * kPoints);
    std::vector<double> gradient(nVar, 0.0), curvature(static_cast<size_t>(nVar) * nVar, 0.0);
    for (size_t e = 0; e < block.size(); ++e) gradient[block[e]] = 0.25 - 0.1 * static_cast<double>(e % 4);
    for (int b : block)
      for (int a : block) curvature[a + static_cast<size_t>(b) * nVar] = 0.01 * (1 + (a * 7 + b * 3) % 5) + (a == b);
    SPSheetVel dense(p, 2.0), onBlock(p, 2.0);
    for (SPSheetVel* v : {&dense, &onBlock}) {
      v->Prepare(true);
      for (uint64_t k = 1; k <= p.ContactCount; ++k) {
        if (p.GetConstraintState(k) == 0) continue;
        const double rates[3] = {0.01, -0.02, 0.03};
        v->AddContact(k, k, rates, 0.01, curved);
      }
      if (v == &dense)
        v->AddDistanceConstraintRate(0, gradient.data(), 0.0, curvature.data());
      else
        v->AddDistanceConstraintRate(0, gradient.data(), 0.0, curvature.data(), block.data(),
                                     static_cast<int>(block.size()));
      v->SetStringEnds(MovingPlane::kOriginRate, MovingPlane::kInsertionRate, 0);
      ASSERT_TRUE(v->Assemble().IsEmpty()) << c.name;
      ASSERT_TRUE(v->Solve(0.0).IsEmpty()) << c.name;
    }
    EXPECT_EQ(0, std::memcmp(dense.CurvatureMatrix.GetData(), onBlock.CurvatureMatrix.GetData(),
                             sizeof(double) * nVar * nVar))
        << c.name;
    for (int k = 0; k < nVar; ++k) EXPECT_EQ(dense.Solution[k], onBlock.Solution[k]) << c.name << " " << k;
  }
}

// A simplified step keeps the constraint matrix of the last full step, so
// its rows must be the same ones: a different count is refused.
TEST(SPSheetVel, SimplifiedStepWithOtherRowsIsRefused) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  SolvePosition(p, {0.2});
  SPSheetVel v(p, 0.0);
  ASSERT_TRUE(SolveVelocity(v, p, {0.2}, true).IsEmpty());
  v.Prepare(false);
  v.SetStringEnds(MovingPlane::kOriginRate, MovingPlane::kInsertionRate, 0);
  EXPECT_THROW(v.Assemble(), std::out_of_range);
}
}  // namespace
