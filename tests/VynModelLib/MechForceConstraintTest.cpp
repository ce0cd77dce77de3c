// Force constraints of force_con.vyn: the bound rows, the cone row and its
// linearisation as the recruitment builds it, the accessors outside the
// rows, and the errors of the entries and indices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceConstraint.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/support/TestPaths.h"

namespace {

// Loads force_con.vyn anew for each test, so a test may change times or indices in the model
// without disturbing the others. Find then fetches the constraints and forces by their names in
// Main().
class ForceCon : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // The counter is static and would otherwise carry over from an earlier test in the same
    // process, so it is reset before the load.
    VynMechObject::EvaluationCounter = 0;
    ASSERT_EQ(Load("force_con.vyn"), "");
  }
  // The runtime class is checked before the static_cast, so a missing name and an object of
  // another class both give null.
  template <class T>
  T* Find(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }
};

TEST_F(ForceCon, SimpleBoundRowsFollowTheSwitches) {
  // A row reads coefficient * force <= constant. A lower bound L is therefore stored negated, as
  // -f <= -L: {-1, 2} keeps the force at or above -2, and {1, 5} keeps it at or below 5.
  struct Row {
    double coefficient, constant;
  };
  const struct {
    const char* name;
    std::vector<Row> rows;
  } cases[] = {
      {"Both", {{-1.0, 2.0}, {1.0, 5.0}}},
      {"Upper", {{1.0, 4.0}}},  // the upper row is row 0
      {"Defaults", {{-1.0, 1.0}, {1.0, 1.0}}},
      {"Neither", {}},
  };
  for (const auto& c : cases) {
    auto* bound = Find<VynForceConstraint>(c.name);
    ASSERT_NE(bound, nullptr) << c.name;
    // This has to stop the test on a mismatch, since the loop below uses the expected row numbers
    // on the constraint.
    ASSERT_EQ(bound->GetRowCount(), static_cast<int32_t>(c.rows.size())) << c.name;
    EXPECT_EQ(bound->GetForce(0), Find<VynForceBase>("A")) << c.name;
    for (size_t j = 0; j < c.rows.size(); ++j) {
      EXPECT_EQ(bound->GetRowKind(static_cast<int32_t>(j)), 1);
      EXPECT_EQ(bound->GetCoefficient(static_cast<int32_t>(j), 0), c.rows[j].coefficient) << c.name << " " << j;
      EXPECT_EQ(bound->GetConstant(static_cast<int32_t>(j)), c.rows[j].constant) << c.name << " " << j;
    }
  }
  EXPECT_EQ(Find<VynForceConstraint>("Both")->GetForceIndex(0), 2);
}

// The order of the three calls matters: the time is set, the bound's expression is evaluated at
// that time, and only then does the constraint refresh its row from it. At t = 0.5 the bound is 1
// + 2 * 0.5 = 2, so the constant becomes -2, while the coefficient stays -1.
TEST_F(ForceCon, TimeDependentBoundIsFollowedAtVelVar) {
  auto* timed = Find<VynForceConstraint>("Timed");
  ASSERT_NE(timed, nullptr);
  auto* lower = static_cast<VynValue*>(timed->FindMemberByName(ACollectedStr("LowerBound")));
  for (double t : {0.0, 0.5, 2.0}) {
    timed->SetTime(t);
    lower->Evaluate(AMemberAttributes::VelVar, false);
    EXPECT_TRUE(timed->ValidateValuesOfMoment(AMemberAttributes::VelVar));
    EXPECT_DOUBLE_EQ(timed->GetConstant(0), -(1.0 + 2.0 * t)) << t;
    EXPECT_EQ(timed->GetCoefficient(0, 0), -1.0) << t;
  }
}

TEST_F(ForceCon, ConeTakesOneTwoOrThreeForces) {
  VynForceBase* A = Find<VynForceBase>("A");
  VynForceBase* B = Find<VynForceBase>("B");
  VynForceBase* C = Find<VynForceBase>("C");
  // The cone has three entries however many forces are named. Cone1 takes all three from
  // components 0, 1 and 2 of A; Cone2 takes components 2 and 1 of A around component 0 of B; Cone3
  // takes one component from each force.
  const struct {
    const char* name;
    std::array<VynForceBase*, 3> forces;
    std::array<int32_t, 3> indices;
    int32_t angles;
  } cases[] = {
      {"Cone1", {A, A, A}, {0, 1, 2}, 4},
      {"Cone2", {A, B, A}, {2, 0, 1}, 0},
      {"Cone3", {A, B, C}, {0, 1, 2}, 2},
  };
  for (const auto& c : cases) {
    auto* cone = Find<VynForceConstraint>(c.name);
    ASSERT_NE(cone, nullptr) << c.name;
    ASSERT_EQ(cone->GetRowCount(), 1) << c.name;
    EXPECT_EQ(cone->GetRowKind(0), 3);
    for (int32_t e = 0; e < 3; ++e) {
      EXPECT_EQ(cone->GetForce(e), c.forces[e]) << c.name << " " << e;
      EXPECT_EQ(cone->GetForceIndex(e), c.indices[e]) << c.name << " " << e;
    }
    // The angle vector exists even when it is empty: Cone2 has zero angles but must still not give
    // null.
    ASSERT_NE(cone->GetRowAngles(0), nullptr);
    EXPECT_EQ(cone->GetRowAngles(0)->GetRows(), c.angles) << c.name;
    EXPECT_EQ(cone->GetRowMatrix(0)->GetRows(), 3);
    EXPECT_EQ(cone->GetRowOffset(0)->GetRows(), 3);
  }
}

// x with A·x + b = g, by Cramer's rule.
std::array<double, 3> Solve(const AMath::LinAlg::MatrixFR<double>& A, const AMath::LinAlg::Vector<double>& b,
                            const std::array<double, 3>& g) {
  // Expansion along the first row.
  auto det = [](const std::array<std::array<double, 3>, 3>& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  std::array<std::array<double, 3>, 3> m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = A(r, c);
  // A has to be invertible, as every component of x is divided by this determinant.
  const double d = det(m);
  std::array<double, 3> x{};
  // Column k is replaced by g - b, the right-hand side once the offset is moved over, and the
  // quotient of the determinants is x[k].
  for (int k = 0; k < 3; ++k) {
    auto mk = m;
    for (int r = 0; r < 3; ++r) mk[r][k] = g[r] - b[r];
    x[k] = det(mk) / d;
  }
  return x;
}

// The cone row turned into inequalities the way the recruitment does: each
// holds inside the cone and is tight where its half-plane touches it.
TEST_F(ForceCon, LinearisedConeRowsHoldInsideAndTouchTheCone) {
  auto* cone = Find<VynForceConstraint>("Cone3");
  ASSERT_NE(cone, nullptr);
  ASSERT_TRUE(cone->ValidateValuesOfMoment(AMemberAttributes::VelVar));
  // The references point at the row's own matrix, offset and angles, so they are taken after the
  // VelVar refresh above.
  const auto& A = *cone->GetRowMatrix(0);
  const auto& b = *cone->GetRowOffset(0);
  const auto& angles = *cone->GetRowAngles(0);
  ASSERT_EQ(angles.GetRows(), 2);
  EXPECT_EQ(A(0, 1), 0.5);
  EXPECT_EQ(b[1], -0.1);
  for (int i = 0; i < angles.GetRows(); ++i) {
    const double th = angles[i];
    // With g = A·x + b, the left side minus the right side equals cos(th) * g[1] + sin(th) * g[2]
    // - g[0]. The inequality thus says that the part of (g[1], g[2]) along the direction th is at
    // most g[0].
    auto lhs = [&](const std::array<double, 3>& x) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += (std::cos(th) * A(1, k) + std::sin(th) * A(2, k) - A(0, k)) * x[k];
      return s;
    };
    const double rhs = b[0] - std::cos(th) * b[1] - std::sin(th) * b[2];
    for (double phi : {0.0, 1.0, 2.5, 4.0})
      for (double radius : {0.0, 0.5, 1.0}) {
        // Solving back from g places x at a chosen spot of the cone. Here the difference of the
        // two sides is radius * cos(phi - th) - 1, which is never positive for a radius up to 1;
        // the tolerance covers rounding at the rim.
        const auto x = Solve(A, b, {1.0, radius * std::cos(phi), radius * std::sin(phi)});
        EXPECT_LE(lhs(x), rhs + 1e-12) << th << " " << phi << " " << radius;
      }
    // On the cone's surface in the direction th itself the difference is 2 - 2 = 0, so the two
    // sides must agree.
    const auto touch = Solve(A, b, {2.0, 2.0 * std::cos(th), 2.0 * std::sin(th)});
    EXPECT_NEAR(lhs(touch), rhs, 1e-12) << th;
  }
}

TEST_F(ForceCon, AccessorsOutsideTheRowsGiveZeroOrNone) {
  for (const char* name : {"Both", "Cone1", "Neither"}) {
    auto* constraint = Find<VynForceConstraint>(name);
    ASSERT_NE(constraint, nullptr);
    // The first index outside at either end. For Neither, which has no rows, the second one is row
    // 0.
    for (int32_t row : {-1, constraint->GetRowCount()}) {
      EXPECT_EQ(constraint->GetCoefficient(row, 0), 0.0) << name << " " << row;
      EXPECT_EQ(constraint->GetConstant(row), 0.0) << name << " " << row;
      EXPECT_EQ(constraint->GetRowMatrix(row), nullptr) << name << " " << row;
      EXPECT_EQ(constraint->GetRowOffset(row), nullptr) << name << " " << row;
      EXPECT_EQ(constraint->GetRowAngles(row), nullptr) << name << " " << row;
    }
  }
}

// An index check that fails leaves the constraint without rows, so the
// recruitment never reads a component outside its force.
TEST_F(ForceCon, FailedIndexCheckBuildsNoRows) {
  auto* bound = Find<VynForceConstraint>("Both");
  ASSERT_NE(bound, nullptr);
  // The rows must exist beforehand, or the zeros checked below would prove nothing.
  ASSERT_EQ(bound->GetRowCount(), 2);
  auto* indices = static_cast<VynValue*>(bound->FindMemberByName(ACollectedStr("ForceIndexArr")));
  // The index was 2, a valid component of A; 3 is beyond the last one.
  indices->GetData()->SetInt(3, 0);
  // The qualified name calls this class's own UpdateConfig without virtual dispatch. ThrownHeader
  // catches the error, so the constraint can be inspected afterwards.
  const std::string header = loadtest::ThrownHeader([&] { bound->VynForceConstraint::UpdateConfig(); });
  EXPECT_NE(header.find("'Both.ForceIndexArr'"), std::string::npos) << header;
  // Before the failure these two were -1 and 5.
  EXPECT_EQ(bound->GetCoefficient(0, 0), 0.0);
  EXPECT_EQ(bound->GetConstant(1), 0.0);
  EXPECT_EQ(bound->GetRowMatrix(0), nullptr);
  // The VelVar refresh writes into no row either.
  bound->ValidateValuesOfMoment(AMemberAttributes::VelVar);
  EXPECT_EQ(bound->GetConstant(1), 0.0);
}

// Has no SetUp of its own: the models here are meant to fail, and each case loads its own.
class ForceConLoad : public modellibtest::ModelLibModelTest {};

TEST_F(ForceConLoad, ErrorsOfTheEntriesAndIndices) {
  // The range in the messages is half open: [0..3[ admits 0, 1 and 2.
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      // Findex equal to nDim is refused.
      {"force_con_findex.vyn", "'Far.Findex'  :  Numerical value of 'Findex' is out of range :  [0..3["},
      {"force_con_index_alone.vyn",
       "'Lone.ForceIndexArr'  :  'ForceIndexArr' cannot be initialized without 'ForceArr' also being set"},
      // The printed line first, then the range of the element.
      {"force_con_index_beyond.vyn",
       "ERROR(OBJ1) :   MODEL(5)  :   'Beyond.ForceIndexArr'  :  All index values in 'ForceIndexArr' must be less than "
       "the associated force object's number of force components. Check 'ForceIndexArr[i]' versus 'nDim' in "
       "'ForceArr[i]' ."},
      {"force_con_index_beyond.vyn",
       "'Beyond.ForceIndexArr'  :  Numerical value of 'ForceIndexArr'[0] is out of range :  [0..3["},
      // The cone's second entry against the second force.
      {"force_con_cone_findex.vyn", "'Wide.Findex'  :  Numerical value of 'Findex' is out of range :  [0..3["},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    std::string text = c.text;
    // MODEL stands for the full path of the model file, which depends on where the sources lie.
    // Texts without it are searched as they are.
    if (const size_t at = text.find("MODEL"); at != std::string::npos)
      text.replace(at, 5, osmira::test::SourcePath("tests/VynModelLib") + "/models/" + c.model);
    EXPECT_NE((output_ + header).find(text), std::string::npos) << c.model << ": " << output_ << header;
  }
}

}  // namespace
