// The study's accessors for solvers on the pendulum and the four-bar: the
// position and velocity Jacobians against each other and against central
// differences of the constraint values, the right-hand side of a static
// pendulum by hand, and the reactions sorted by kind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using mechstudytest::MechStudyTest;
using Vec = std::vector<double>;

// A pose and velocity of every segment from a seed: positions and rates of
// order 1, unit Euler parameters.
void Motion(size_t nSeg, int seed, Vec& q, Vec& v) {
  q.assign(7 * nSeg, 0.0);
  v.assign(6 * nSeg, 0.0);
  for (size_t k = 0; k < nSeg; ++k) {
    const double s = seed + 0.61 * static_cast<double>(k);
    double e[4] = {std::cos(0.3 * s) + 1.5, std::sin(1.1 * s), std::cos(0.7 * s + 0.4), std::sin(0.5 * s - 0.2)};
    const double norm = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    for (int i = 0; i < 3; ++i) {
      q[7 * k + i] = 0.8 * std::sin(2.3 * s + i);
      v[6 * k + i] = std::cos(1.7 * s + 2 * i);
      v[6 * k + 3 + i] = std::sin(0.9 * s - i);
    }
    for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i] / norm;
  }
}

Vec Times(const Vec& J, size_t columns, const Vec& x, size_t rows) {
  Vec out(rows, 0.0);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < columns; ++c) out[r] += J[r * columns + c] * x[c];
  return out;
}

class MechStudyAccessors : public MechStudyTest {
 protected:
  std::string ReadModel(const char* name) {
    std::ifstream in(loadtest::ModelPath(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(MechStudyAccessors, JacobiansAgreeWithEachOtherAndWithDifferences) {
  for (const char* model : {"study/pendulum.vyn", "study/fourbar.vyn", "study/pendulum_joint.vyn"}) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Load(model), "") << output_;
    VynMechStudyBase* study = Study();
    const AMechSystemSizes& s = study->GetSizes();
    const size_t nSeg = s.nSeg, nPos = s.nPos, rows = s.nPos - s.nSeg;
    for (int seed = 1; seed <= 3; ++seed) {
      Vec q, v;
      Motion(nSeg, seed, q, v);
      study->SetAllPosCoords(q.data());
      study->SetAllVelCoords(v.data());
      Vec Jp(nPos * 7 * nSeg, -1.0), Jv(rows * 6 * nSeg, -1.0), qdot(7 * nSeg), velValues(rows);
      study->GetConstraintPosJacobian(Jp.data());
      study->GetConstraintVelJacobian(Jv.data());
      study->GetAllPosCoordDerivs(qdot.data());
      study->GetConstraintVelValues(velValues.data());
      const Vec viaPos = Times(Jp, 7 * nSeg, qdot, nPos);
      const Vec viaVel = Times(Jv, 6 * nSeg, v, rows);

      // Central differences of the position values along q + h·qdot.
      const double h = 1e-6;
      Vec plus(nPos), minus(nPos), shifted(q);
      for (size_t i = 0; i < q.size(); ++i) shifted[i] = q[i] + h * qdot[i];
      study->SetAllPosCoords(shifted.data());
      study->GetConstraintPosValues(plus.data());
      for (size_t i = 0; i < q.size(); ++i) shifted[i] = q[i] - h * qdot[i];
      study->SetAllPosCoords(shifted.data());
      study->GetConstraintPosValues(minus.data());

      for (size_t r = 0; r < rows; ++r) {
        EXPECT_NEAR(viaPos[r], viaVel[r], 1e-12) << "row " << r;
        EXPECT_NEAR(velValues[r], viaVel[r], 1e-12) << "row " << r;
        EXPECT_NEAR((plus[r] - minus[r]) / (2 * h), viaVel[r], 1e-7) << "row " << r;
      }
      // The Euler rows: 2·e in the segment's own four columns; unit
      // parameters keep their length.
      for (size_t k = 0; k < nSeg; ++k) {
        const double* row = &Jp[(rows + k) * 7 * nSeg];
        for (size_t c = 0; c < 7 * nSeg; ++c) {
          const bool own = c >= 7 * k + 3 && c < 7 * k + 7;
          EXPECT_EQ(row[c], own ? 2.0 * q[c] : 0.0) << "segment " << k << " column " << c;
        }
        EXPECT_NEAR(viaPos[rows + k], 0.0, 1e-13);
      }
    }
  }
}

TEST_F(MechStudyAccessors, EulerColumnsUseTheStoredParametersUnlessSwitched) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  const double q[7] = {0.5, 0.0, 1.0, 1.1 * 0.8, 1.1 * 0.6, 0.0, 0.0};
  study->SetAllPosCoords(q);
  const size_t n = study->GetSizes().nPos * 7;
  Vec stored(n), unit(n);
  study->GetConstraintPosJacobian(stored.data());
  study->SetNormalizedEulerJacobian(true);
  study->GetConstraintPosJacobian(unit.data());
  bool anyRotational = false;
  for (size_t r = 0; r + 1 < study->GetSizes().nPos; ++r)
    for (size_t c = 0; c < 7; ++c) {
      EXPECT_NEAR(stored[r * 7 + c], (c < 3 ? 1.0 : 1.1) * unit[r * 7 + c], 1e-14) << r << " " << c;
      anyRotational = anyRotational || (c >= 3 && std::fabs(unit[r * 7 + c]) > 0.1);
    }
  EXPECT_TRUE(anyRotational);
}

TEST_F(MechStudyAccessors, StaticPendulumRightHandSide) {
  // Gravity (0, −9.81, 0) in the axes of the turned frame is (0, 0, −9.81)
  // globally, the same as given directly without a reference frame.
  std::string direct = ReadModel("study/pendulum.vyn");
  const std::string turned =
      "Gravity = {0.0, -9.81, 0.0};\n    ReferenceFrame = { InertialRef = &Main.Model.Turned; };";
  const size_t at = direct.find(turned);
  ASSERT_NE(at, std::string::npos);
  direct.replace(at, turned.size(), "Gravity = {0.0, 0.0, -9.81};");

  for (const bool rotated : {true, false}) {
    SCOPED_TRACE(rotated ? "rotated InertialRef" : "global gravity");
    ASSERT_EQ(rotated ? Load("study/pendulum.vyn") : LoadText(direct), "") << output_;
    VynMechStudyBase* study = Study();
    study->ResetToLoadTimePositions();
    study->UpdateForces();
    // The force acts along the pin's measure, whose rows the constraints'
    // group brings up to date: a solver asks for those first.
    Vec applied(3 * 6), rhs(6), constraints(5 * 6);
    study->GetConstraintVelJacobian(constraints.data());
    study->GetAppliedForceJacobian(applied.data());
    study->GetGravityAndInertiaForces(rhs.data(), applied.data());
    // −(m·g + F, s × m·g + t × F) with m = 1.5, s = (0.4, 0, 0), the force
    // F = (1, 2, 3) at t = (−0.5, 0, 0), segment axes global.
    const double expected[6] = {-1.0, -2.0, 1.5 * 9.81 - 3.0, 0.0, -(0.4 * 1.5 * 9.81 + 1.5), 1.0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rhs[i], expected[i], 1e-12) << i;

    // Without the force's rows only the gravity terms remain.
    Vec none(3 * 6, 0.0);
    study->GetGravityAndInertiaForces(rhs.data(), none.data());
    const double gravityOnly[6] = {0.0, 0.0, 1.5 * 9.81, 0.0, -0.4 * 1.5 * 9.81, 0.0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rhs[i], gravityOnly[i], 1e-12) << i;
  }
}

// The same nine reaction components without and with the force constraint
// that makes Extra's two On components kind 2.
TEST_F(MechStudyAccessors, ReactionsSortedByKind) {
  struct Case {
    const char* model;
    std::vector<std::vector<int>> components;  // per kind, the components of that kind
    std::vector<Vec> forces;                   // each reaction's forces after the writes below
  };
  const Case cases[] = {
      {"study/reactions.vyn", {{}, {0, 1, 2, 3, 5, 7, 8}, {}, {4}, {6}, {}}, {{10, 11, 12}, {13, 5, 14}, {0, 15, 16}}},
      {"study/reactions_bound.vyn",
       {{}, {0, 1, 2, 3, 5}, {7, 8}, {4}, {6}, {}},
       {{10, 11, 12}, {13, 5, 14}, {0, 20, 21}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Load(c.model), "") << output_;
    VynMechStudyBase* study = Study();
    study->ResetToLoadTimePositions();
    ASSERT_EQ(study->GetNumberOfReactionComponents(), 9u);
    // Each reaction acts along its constraint, whose rows the constraints'
    // group brings up to date first.
    Vec constraints(9 * 6), J(9 * 6, -1.0);
    study->GetConstraintVelJacobian(constraints.data());
    study->GetReactionJacobian(J.data());
    // Pos holds the origin: its rows are the unit translations.
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 6; ++j) EXPECT_EQ(J[r * 6 + j], j == r ? 1.0 : 0.0) << r << " " << j;

    // Column k of the kind's matrix is the row of its k-th component.
    for (int kind = 0; kind < 6; ++kind) {
      const auto& rowsOfKind = c.components[static_cast<size_t>(kind)];
      const size_t n = rowsOfKind.size();
      Vec out(6 * n, -2.0);
      study->GetReactionColumnsOfKind(kind, out.data(), J.data());
      for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < 6; ++j)
          EXPECT_EQ(out[k + n * j], J[static_cast<size_t>(rowsOfKind[k]) * 6 + j]) << kind << " " << k;
    }

    const auto& reactions = study->GetReactions();
    const double bound[] = {5.0};
    EXPECT_EQ(study->SetReactionForcesOfKind(3, bound), 1);
    const double values[] = {10, 11, 12, 13, 14, 15, 16};
    const double bounded[] = {20, 21};
    EXPECT_EQ(study->SetReactionForcesOfKind(1, values), static_cast<int32_t>(c.components[1].size()));
    EXPECT_EQ(study->SetReactionForcesOfKind(2, bounded), static_cast<int32_t>(c.components[2].size()));
    const auto fout = [&](size_t r) { return Vec(reactions[r]->GetFout().begin(), reactions[r]->GetFout().end()); };
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(fout(r), c.forces[r]) << r;
    // Without values the kind's components are zeroed, the others kept.
    EXPECT_EQ(study->SetReactionForcesOfKind(1, nullptr), static_cast<int32_t>(c.components[1].size()));
    EXPECT_EQ(fout(1), (Vec{0, 5, 0}));
    EXPECT_EQ(fout(2)[1], c.components[2].empty() ? 0.0 : 20.0);
  }
}

TEST_F(MechStudyAccessors, SoftRowsAndTheirWeights) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  std::vector<int32_t> mask(6, 9);
  Study()->GetSoftConstraintMask(mask.data());
  EXPECT_EQ(mask, (std::vector<int32_t>{0, 0, 0, 0, 1, 0}));
  double weights[2] = {-1.0, -1.0};
  Study()->GetSoftConstraintWeights(weights);
  EXPECT_EQ(weights[0], 1.0);
  EXPECT_EQ(weights[1], -1.0);
}

TEST_F(MechStudyAccessors, WithoutConstraintsOnlyTheSegmentRowsRemain) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  const double q[7] = {1.0, 2.0, 3.0, 0.6, 0.0, 0.8, 0.1};
  study->SetAllPosCoords(q);
  double value = 0.0;
  study->GetConstraintPosValues(&value);
  EXPECT_NEAR(value, 0.01, 1e-15);
  double untouched = 42.0;
  study->GetConstraintVelJacobian(&untouched);
  EXPECT_EQ(untouched, 42.0);
  // Free fall: no constraint, no force; the right-hand side is the weight.
  Vec rhs(6);
  study->GetGravityAndInertiaForces(rhs.data(), nullptr);
  EXPECT_NEAR(rhs[2], 2.0 * 9.81, 1e-12);
}

}  // namespace
