// Kinematic constraints of kineq/kin_eq.vyn: the constraint types and
// weights the study reads, the force-dependent correction through the test
// study's switch, and the load errors of the error fixtures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynReacForce.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

// Each test gets a freshly loaded model and its own study, so offsets, times or switches set in
// one test do not carry over through them.
class KinEq : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // Both are static members shared by every test in the process, so they are set to known values
    // before the load.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    // An empty string means the load gave no error; a failure here also keeps the test body from
    // running. The study is built on Main(), so it has to come after this.
    ASSERT_EQ(Load("kineq/kin_eq.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    // The four are Plain, Typed, Weighted and Picked; a constraint added to the model must be
    // counted here too.
    ASSERT_EQ(study_->GetKinEqs().size(), 4u);
    study_->ResetToLoadTimePositions();
  }

  // Gives null for an unknown name and for an object of another class, since the kind is checked
  // before the cast. Most callers use the result directly, so the name must be a constraint of the
  // model.
  VynKinEq* Eq(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(VynKinEq::RuntimeClass()) ? static_cast<VynKinEq*>(object) : nullptr;
  }

  // Seg2 displaced from Seg1, both unturned.
  void Place(const std::array<double, 3>& d) {
    // Seven coordinates per segment: three of position, then a unit quaternion with its scalar
    // part first, so 1, 0, 0, 0 means no turn. Seg1 stays at the origin.
    double q[14] = {0, 0, 0, 1, 0, 0, 0, d[0], d[1], d[2], 1, 0, 0, 0};
    study_->SetAllPosCoords(q);
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

// Weighted shows both rules at t = 0.5: its two type 8 components read 1 + 1 + 0.75 = 2.75 and 4 -
// 0.5 + 0.125 = 3.625, while the third is type 7 and reads 0 although its weight function gives 1
// there.
TEST_F(KinEq, StudyReadsTypesAndWeightsOfTheOrganisedComponents) {
  study_->SetTime(0.5);
  const double t = 0.5;
  const struct {
    const char* name;
    int32_t organised;
    std::vector<int32_t> types;
    std::vector<double> weights;  // WeightPos where the type is 8, else 0
  } cases[] = {
      {"Plain", 3, {7, 7, 7}, {0, 0, 0}},
      {"Typed", 3, {8, 7, 8}, {1, 0, 1}},  // ForceDep reads as Soft
      {"Weighted", 3, {8, 8, 7}, {1 + 2 * t + 3 * t * t, 4 - t + 0.5 * t * t, 0}},
      {"Picked", 2, {7, 7}, {0, 0}},
  };
  for (const auto& c : cases) {
    VynKinEq* eq = Eq(c.name);
    ASSERT_NE(eq, nullptr) << c.name;
    const auto read = mechtest::MechTestStudy::ReadConstraint(*eq);
    EXPECT_EQ(read.organised, c.organised) << c.name;
    EXPECT_EQ(read.types, c.types) << c.name;
    // The sizes must agree before the loop indexes both vectors; Picked has only two entries.
    ASSERT_EQ(read.weights.size(), c.weights.size()) << c.name;
    for (size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(read.weights[i], c.weights[i], 1e-14) << c.name << i;
  }
}

// The two functions' values, then their derivatives, stacked in order; no
// function: weights 1 and rates 0 at every time.
TEST_F(KinEq, WeightFunctionsStackValuesAndDerivatives) {
  for (double t : {0.0, 0.7, 2.0}) {
    study_->SetTime(t);
    const VynKinEq* weighted = Eq("Weighted");
    const std::array<double, 3> pos = {1 + 2 * t + 3 * t * t, 4 - t + 0.5 * t * t, 0.5 + 2 * t * t};
    // Derived by hand from pos: at t = 2 the values 17, 4, 8.5 have the rates 14, 1, 8. The
    // functions are quadratic, so acc is constant.
    const std::array<double, 3> vel = {2 + 6 * t, -1 + t, 4 * t};
    const std::array<double, 3> acc = {6, 1, 4};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(weighted->GetWeightPos()[i], pos[i], 1e-13) << t;
      EXPECT_NEAR(weighted->GetWeightVel()[i], vel[i], 1e-13) << t;
      EXPECT_NEAR(weighted->GetWeightAcc()[i], acc[i], 1e-13) << t;
      for (const char* name : {"Plain", "Typed"}) {
        EXPECT_EQ(Eq(name)->GetWeightPos()[i], 1.0) << name;
        EXPECT_EQ(Eq(name)->GetWeightVel()[i], 0.0) << name;
        EXPECT_EQ(Eq(name)->GetWeightAcc()[i], 0.0) << name;
      }
    }
  }
}

// The reaction's flag is true here without the test switching on force-dependent kinematics,
// unlike VynKinEq::IsForceDependent, which follows that switch in the next test.
TEST_F(KinEq, ReactionFlagsMarkTheForceDependentComponentsOnly) {
  const VynReacForce* typed = Eq("Typed")->GetReaction();
  EXPECT_FALSE(typed->IsForceDependent(0));
  EXPECT_FALSE(typed->IsForceDependent(1));
  EXPECT_TRUE(typed->IsForceDependent(2));
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(Eq("Plain")->GetReaction()->IsForceDependent(i));
}

// Only the ForceDep component of Typed, and only while the study solves
// force-dependent kinematics, loses its offset; GetMeasuredPos gives the
// measured value back, and a reset clears the offsets.
TEST_F(KinEq, ForceDependentComponentIsCorrectedOnlyInForceDependentKinematics) {
  VynKinEq* typed = Eq("Typed");
  const std::array<double, 3> d = {0.3, -0.2, 0.9};
  // All three components get an offset, so a correction applied to the wrong one would show.
  for (int32_t i = 0; i < 3; ++i) typed->SetForceDepOffset(i, 0.25);
  for (bool fdk : {false, true}) {
    study_->SetForceDepKinematics(fdk);
    // Positions are set again after each change of the switch, so the buffer is read under the new
    // setting. With it on, component 2 becomes 0.9 - 0.25 = 0.65, and GetMeasuredPos still gives
    // 0.9.
    Place(d);
    for (int32_t i = 0; i < 3; ++i) {
      const bool held = fdk && i == 2;
      EXPECT_EQ(typed->IsForceDependent(i), held) << fdk << i;
      EXPECT_NEAR(typed->PosBuffer()[i], d[i] - (held ? 0.25 : 0.0), 1e-15) << fdk << i;
      EXPECT_NEAR(typed->GetMeasuredPos(i), d[i], 1e-15) << fdk << i;
    }
    const auto held = study_->GetForceDepComponents();
    ASSERT_EQ(held.size(), fdk ? 1u : 0u);
    if (fdk) EXPECT_EQ(held[0], std::make_pair(typed, 2));
  }
  // The loop ends with the switch on and the test does not turn it off, so the full 0.9 below
  // shows that the offset itself is gone.
  study_->ResetToLoadTimePositions();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(typed->GetForceDepOffset(i), 0.0);
  Place(d);
  EXPECT_NEAR(typed->PosBuffer()[2], d[2], 1e-15);
}

// Drivers give open CTypes their own default; reached here through a
// member pointer, as a subclass would call it.
struct ADefaultTypeAccess : VynKinEq {
  using VynKinEq::SetDefaultConstraintType;
};

TEST_F(KinEq, SubclassDefaultFillsOnlyAnOpenCType) {
  // The using-declaration only opens access: the pointer still has the type of a VynKinEq member,
  // so it can be called on a plain VynKinEq without a cast.
  const auto setDefault = &ADefaultTypeAccess::SetDefaultConstraintType;
  for (const char* name : {"Plain", "Typed"}) {
    VynKinEq* eq = Eq(name);
    (eq->*setDefault)(VynKinEqType::AllowedStates()[1]);  // Soft
    // Run again so that the new default is taken up before the types are read: Plain goes from 7,
    // 7, 7 to 8, 8, 8, while Typed keeps the types it specifies.
    eq->AfterLoad();
  }
  EXPECT_EQ(mechtest::MechTestStudy::ReadConstraint(*Eq("Plain")).types, (std::vector<int32_t>{8, 8, 8}));
  EXPECT_EQ(mechtest::MechTestStudy::ReadConstraint(*Eq("Typed")).types, (std::vector<int32_t>{8, 7, 8}));
}

// Kept apart from KinEq, whose SetUp demands a load without errors.
class KinEqLoad : public modellibtest::ModelLibModelTest {};

TEST_F(KinEqLoad, WrongSpecificationsStopTheLoadWithTheirTexts) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"kineq/kin_eq_ctype_count.vyn",
       "'Eq.CType'  :  Number of elements in CType specification must match number of elements in Pos vector "
       "(num. elem = 3)"},
      {"kineq/kin_eq_weight_sum.vyn",
       "'Eq'  :  Incorrect number of elements in kinematic constraint specification :  The kinematic weight "
       "function(s) must (all together) return one weight for each kinematic constraint\n  Current specification is "
       "'VynFloat[4]', required is 'VynFloat[3]'. See object :  'Main.Eq.WeightFun'"},
      {"kineq/kin_eq_weight_matrix.vyn",
       "'Eq'  :  Incorrect number of elements in kinematic constraint specification :  Kinematic weight "
       "functions must return vectors\n  Current specification is 'VynFloat[1][3]', required is 'VynFloat[3]'. See "
       "object :  'Main.M'"},
      {"kineq/kin_eq_forcedep_on.vyn",
       "'Eq.Reaction.Type'  :  Reactions associated with kinematic constraints set to 'ForceDep' must be 'Off'"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    // The text may be in the string returned by Load or in output_, so both are searched as one; a
    // substring match leaves anything printed around it free to change.
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.model << ":\n" << header << output_;
  }
}

}  // namespace
