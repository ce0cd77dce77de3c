// The mechanical study seen as a kinematic model, on small fixture models:
// counts, kinds and index maps with and without a kind override, the
// position Jacobian against central differences of the constraint values,
// the velocity Jacobian against the measures' own rows, the sparse Jacobian
// tensors against the dense Jacobian, the position rates, and the mass
// matrix and applied forces of a segment by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"
#include "math/MatrixFR.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using AMechStudy::CVynMechStudyModel;
using mechstudytest::MechStudyTest;
using Vec = std::vector<double>;
using IVec = std::vector<int>;

// A pose of every segment from a seed, unit Euler parameters.
Vec Pose(int nSeg, int seed) {
  Vec q(7 * static_cast<size_t>(nSeg));
  for (int k = 0; k < nSeg; ++k) {
    const double s = seed + 0.61 * k;
    double e[4] = {std::cos(0.3 * s) + 1.5, std::sin(1.1 * s), std::cos(0.7 * s + 0.4), std::sin(0.5 * s - 0.2)};
    const double norm = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    for (int i = 0; i < 3; ++i) q[7 * k + i] = 0.8 * std::sin(2.3 * s + i);
    for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i] / norm;
  }
  return q;
}

using MechSysModel = MechStudyTest;

// ---- Counts, kinds and index maps ----

struct KindCase {
  const char* model;
  int override;
  int m, mv, mh, ms, mhv, msv;
  IVec kinds, hard, soft;
};

TEST_F(MechSysModel, CountsKindsAndIndexMaps) {
  const std::vector<KindCase> cases = {
      // Pin (3, hard), Hinge (hard, soft), the arm's condition.
      {"study/pendulum.vyn", -1, 6, 5, 5, 1, 4, 1, {0, 0, 0, 0, 1, 0}, {0, 1, 2, 3, -1, 4}, {-1, -1, -1, -1, 0, -1}},
      {"study/pendulum.vyn", 0, 6, 5, 6, 0, 5, 0, {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}, {-1, -1, -1, -1, -1, -1}},
      {"study/pendulum.vyn", 1, 6, 5, 1, 5, 0, 5, {1, 1, 1, 1, 1, 0}, {-1, -1, -1, -1, -1, 0}, {0, 1, 2, 3, 4, -1}},
      // No constraint: only the segment's condition, hard whatever the override.
      {"study/free.vyn", -1, 1, 0, 1, 0, 0, 0, {0}, {0}, {-1}},
      {"study/free.vyn", 1, 1, 0, 1, 0, 0, 0, {0}, {0}, {-1}},
      // A ForceDep driver counts as soft.
      {"sysmodel/forcedep.vyn",
       -1,
       7,
       6,
       6,
       1,
       5,
       1,
       {0, 0, 0, 0, 0, 1, 0},
       {0, 1, 2, 3, 4, -1, 5},
       {-1, -1, -1, -1, -1, 0, -1}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " override " + std::to_string(c.override));
    ASSERT_EQ(Load(c.model), "") << output_;
    VynMechStudyBase* study = Study();
    const int nSeg = static_cast<int>(study->GetSizes().nSeg);
    CVynMechStudyModel model(*study, c.override);
    EXPECT_EQ(model.GetNumCoordinates(), 7 * nSeg);
    EXPECT_EQ(model.GetNumVelocities(), 6 * nSeg);
    EXPECT_EQ(model.GetNumConstraints(), c.m);
    EXPECT_EQ(model.GetNumVelocityConstraints(), c.mv);
    EXPECT_EQ(model.GetNumHardConstraints(), c.mh);
    EXPECT_EQ(model.GetNumSoftConstraints(), c.ms);
    EXPECT_EQ(model.GetNumHardVelocityConstraints(), c.mhv);
    EXPECT_EQ(model.GetNumSoftVelocityConstraints(), c.msv);
    EXPECT_EQ(model.GetConstraintKinds(), c.kinds);
    EXPECT_EQ(model.GetHardIndexMap(), c.hard);
    EXPECT_EQ(model.GetSoftIndexMap(), c.soft);
    EXPECT_EQ(model.GetNumParameters(), 0);
    EXPECT_EQ(model.GetNumDesignMeasures(), 0);
  }
}

TEST_F(MechSysModel, ForceDepConstraintsAreListedApart) {
  ASSERT_EQ(Load("sysmodel/forcedep.vyn"), "") << output_;
  CVynMechStudyModel model(*Study());
  EXPECT_EQ(model.GetNumForceDepConstraints(), 1);
  ASSERT_NE(model.GetNonForceDepConstraintIndices(), nullptr);
  EXPECT_EQ(*model.GetNonForceDepConstraintIndices(), (IVec{0, 1, 2, 3, 4}));
}

// Under override 0 the script's soft component has no soft index, yet the
// study still writes its weight: the model's buffer must hold it.
TEST_F(MechSysModel, WeightsFollowTheScriptKindsUnderAnOverride) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  for (int override : {-1, 0, 1}) {
    SCOPED_TRACE(override);
    CVynMechStudyModel model(*Study(), override);
    Vec weights(static_cast<size_t>(model.GetNumSoftConstraints()) + 1, -7.0);
    EXPECT_TRUE(model.GetSoftConstraintWeights(weights.data()).IsEmpty());
    EXPECT_EQ(weights.back(), -7.0) << "wrote past the soft count";
    if (override < 0) EXPECT_EQ(weights[0], Study()->GetKinConstraints()[1]->GetWeightPos()[1]);
  }
}

// Euler parameters of length 2 come back as set; the condition reports 3.
TEST_F(MechSysModel, PositionsComeBackAsSet) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  CVynMechStudyModel model(*Study());
  const double q[7] = {0.1, 0.2, 0.3, 2.0 * 0.6, 0.0, 2.0 * 0.8, 0.0};
  model.SetPositions(q);
  double back[7], phi[1];
  model.GetPositions(back);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(back[i], q[i]) << i;
  ASSERT_TRUE(model.GetConstraintValues(phi).IsEmpty());
  EXPECT_NEAR(phi[0], 3.0, 1e-15);
}

// ---- Jacobians ----

TEST_F(MechSysModel, PositionJacobianIsTheDifferenceQuotientOfTheValues) {
  for (const char* name : {"study/pendulum.vyn", "sysmodel/fourbar.vyn", "sysmodel/markers.vyn"}) {
    for (const bool normalised : {false, true}) {
      SCOPED_TRACE(std::string(name) + (normalised ? " normalised" : " stored"));
      ASSERT_EQ(Load(name), "") << output_;
      VynMechStudyBase* study = Study();
      study->SetNormalizedEulerJacobian(normalised);
      CVynMechStudyModel model(*study);
      const int n = model.GetNumCoordinates(), m = model.GetNumConstraints();
      Vec q = Pose(n / 7, 2), J(static_cast<size_t>(m * n)), plus(m), minus(m);
      model.SetTime(0.3);
      model.SetPositions(q.data());
      ASSERT_TRUE(model.GetConstraintJacobian(J.data()).IsEmpty());
      const double h = 1e-6;
      for (int k = 0; k < n; ++k) {
        Vec shifted = q;
        shifted[k] = q[k] + h;
        model.SetPositions(shifted.data());
        model.GetConstraintValues(plus.data());
        shifted[k] = q[k] - h;
        model.SetPositions(shifted.data());
        model.GetConstraintValues(minus.data());
        for (int r = 0; r < m; ++r)
          EXPECT_NEAR(J[r * n + k], (plus[r] - minus[r]) / (2 * h), 2e-8) << "row " << r << " column " << k;
      }
    }
  }
}

TEST_F(MechSysModel, VelocityJacobianRowsAreTheMeasuresRows) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  CVynMechStudyModel model(*study);
  const int nv = model.GetNumVelocities(), mv = model.GetNumVelocityConstraints();
  Vec q = Pose(3, 5);
  model.SetPositions(q.data());
  Vec J(static_cast<size_t>(mv * nv), -1.0);
  ASSERT_TRUE(model.GetVelocityJacobian(J.data()).IsEmpty());

  // Each constraint's block for each segment, as the measure gives it;
  // segments a constraint does not involve keep zeros.
  const auto& segments = study->GetSegments();
  int row = 0;
  for (VynKinEq* constraint : study->GetKinConstraints()) {
    const int dim = constraint->GetDim();
    for (size_t i = 0; i < segments.size(); ++i) {
      Vec block(6 * static_cast<size_t>(dim), 0.0);
      constraint->GetSegmentJacobian(segments[i], block.data(), 6);
      for (int k = 0; k < dim; ++k)
        for (int c = 0; c < 6; ++c)
          EXPECT_EQ(J[(row + k) * nv + 6 * static_cast<int>(i) + c], block[6 * k + c])
              << constraint->GetName().CStr() << " segment " << i;
    }
    row += dim;
  }
  EXPECT_EQ(row, mv);
}

// The tensors hold exactly the non-zero entries of the dense Jacobian's rows
// of their kind, keyed by subset index; the packed velocity Jacobians and
// values hold the rows of their kind in order.
TEST_F(MechSysModel, TensorsAndPackedRowsFollowTheKinds) {
  for (const char* name : {"study/pendulum.vyn", "sysmodel/markers.vyn", "sysmodel/forcedep.vyn"}) {
    for (int override : {-1, 1}) {
      SCOPED_TRACE(std::string(name) + " override " + std::to_string(override));
      ASSERT_EQ(Load(name), "") << output_;
      CVynMechStudyModel model(*Study(), override);
      const int n = model.GetNumCoordinates(), m = model.GetNumConstraints();
      const int nv = model.GetNumVelocities(), mv = model.GetNumVelocityConstraints();
      model.SetPositions(Pose(n / 7, 3).data());
      Vec J(static_cast<size_t>(m * n)), Jv(static_cast<size_t>(mv * nv)), phi(m);
      model.GetConstraintJacobian(J.data());
      model.GetVelocityJacobian(Jv.data());
      model.GetConstraintValues(phi.data());
      for (int kind : {0, 1}) {
        const IVec& index = kind == 0 ? model.GetHardIndexMap() : model.GetSoftIndexMap();
        const int count = kind == 0 ? model.GetNumHardConstraints() : model.GetNumSoftConstraints();
        const int countV = kind == 0 ? model.GetNumHardVelocityConstraints() : model.GetNumSoftVelocityConstraints();
        AMech::CTensor2 t;
        ASSERT_TRUE((kind == 0 ? model.GetHardConstraintJacobian(t) : model.GetSoftConstraintJacobian(t)).IsEmpty());
        size_t expected = 0;
        Vec packed(static_cast<size_t>(count)), packedJv(static_cast<size_t>(countV * nv) + 1, -3.0);
        (kind == 0 ? model.GetHardConstraintValues(packed.data()) : model.GetSoftConstraintValues(packed.data()));
        (kind == 0 ? model.GetHardVelocityJacobian(packedJv.data()) : model.GetSoftVelocityJacobian(packedJv.data()));
        EXPECT_EQ(packedJv.back(), -3.0);
        for (int r = 0; r < m; ++r) {
          if (model.GetConstraintKinds()[r] != kind) continue;
          EXPECT_EQ(packed[index[r]], phi[r]);
          for (int c = 0; r < mv && c < nv; ++c) EXPECT_EQ(packedJv[index[r] * nv + c], Jv[r * nv + c]);
          for (int c = 0; c < n; ++c) {
            double value = 0.0;
            const bool stored = t.GetValue({index[r], c}, value).IsEmpty();
            EXPECT_EQ(stored, J[r * n + c] != 0.0) << r << " " << c;
            EXPECT_NEAR(value, J[r * n + c], 1e-15) << r << " " << c;
            expected += J[r * n + c] != 0.0;
          }
        }
        EXPECT_EQ(t.GetNumberOfEntries(), expected);
      }
    }
  }
}

// ---- Rates ----

// Quaternion product a·b, scalar first.
void Product(const double a[4], const double b[4], double out[4]) {
  out[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
  out[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
  out[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
  out[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
}

// A body turning at ω′ (segment axes) has p(t) = p0·exp(t ω′/2): the rates
// are the difference quotient of that product, from the normalised
// parameters also when the stored ones have length 2.
TEST_F(MechSysModel, PositionRatesFollowTheTurningBody) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  CVynMechStudyModel model(*Study());
  const double w[3] = {0.7, -1.3, 0.4};
  const double v[6] = {0.5, -0.2, 0.1, w[0], w[1], w[2]};
  const Vec unit = Pose(1, 4);
  for (const double length : {1.0, 2.0}) {
    SCOPED_TRACE(length);
    Vec q = unit;
    for (int i = 3; i < 7; ++i) q[i] *= length;
    model.SetPositions(q.data());
    model.SetVelocities(v);
    double rates[7];
    model.GetPositionRates(rates);
    const double h = 1e-5, norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    double pPlus[4], pMinus[4];
    for (const double sign : {1.0, -1.0}) {
      const double half = 0.5 * sign * h * norm;
      const double turn[4] = {std::cos(half), std::sin(half) * w[0] / norm, std::sin(half) * w[1] / norm,
                              std::sin(half) * w[2] / norm};
      Product(unit.data() + 3, turn, sign > 0 ? pPlus : pMinus);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rates[i], v[i]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rates[3 + i], (pPlus[i] - pMinus[i]) / (2 * h), 1e-9) << i;
  }
}

// ---- Dynamics ----

TEST_F(MechSysModel, MassMatrixAndGravityForcesOfOneSegment) {
  ASSERT_EQ(Load("sysmodel/gravity.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  study->ResetToLoadTimePositions();
  CVynMechStudyModel model(*study);
  // m = 2, J about the origin diag(0.1, 0.2, 0.3), s = (0.3, 0, 0), A a
  // quarter turn about z. The coupling block is −m·A·s̃ (kinetic energy
  // ½m|ṙ|² + m ṙ·A(ω′ × s) + ½ω′·Jω′): A·s̃ has (0.3 at (0,2), 0.3 at (2,1)).
  const double expected[6][6] = {
      {2.0, 0.0, 0.0, 0.0, 0.0, -0.6}, {0.0, 2.0, 0.0, 0.0, 0.0, 0.0},  {0.0, 0.0, 2.0, 0.0, -0.6, 0.0},
      {0.0, 0.0, 0.0, 0.1, 0.0, 0.0},  {0.0, 0.0, -0.6, 0.0, 0.2, 0.0}, {-0.6, 0.0, 0.0, 0.0, 0.0, 0.3},
  };
  AMath::LinAlg::MatrixFR<double> M(6, 6);
  std::fill(M.GetData(), M.GetData() + 36, 0.0);
  ASSERT_TRUE(model.GetMassMatrix(M).IsEmpty());
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(M.GetData()[6 * i + j], expected[i][j], 1e-15) << i << " " << j;

  // At rest: −(m·g, s × Aᵀ·m·g) with m·g = (0, 0, −19.62), Aᵀ·m·g the same.
  double forces[6];
  ASSERT_TRUE(model.GetAppliedForces(forces).IsEmpty());
  const double gravity[6] = {0.0, 0.0, 19.62, 0.0, -0.3 * 19.62, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(forces[i], gravity[i], 1e-12) << i;

  AMath::LinAlg::MatrixFR<double> small(5, 5);
  EXPECT_FALSE(model.GetMassMatrix(small).IsEmpty());
}

}  // namespace
