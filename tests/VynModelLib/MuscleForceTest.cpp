// The muscles and ligaments of the arm of muscle/muscle_arm.vyn, driven
// through the test study: path lengths over the elbow sweep against the
// geometry of muscle_force_references.py, their rates against central
// differences, the general muscle's signs, the ligament loads, and the
// output level after recruited forces against the muscles' laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/MuscleForceReferences.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

using namespace muscle_refs;

void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * (1.0 + std::fabs(expected))) << what;
}

class MuscleArm : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("muscle/muscle_arm.vyn"), "") << output_;
    // The user strengths are VelVar expressions: evaluated as a study would.
    for (const char* s : {"Main.Weak.M.S", "Main.Limp.M.S"})
      static_cast<VynValue*>(Main().FindObject(s))->Evaluate(AMemberAttributes::VelVar, false);
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
  }

  template <class T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(Main().FindObject(("Main." + name).c_str()));
  }
  double Member(const std::string& path) {
    double value = kNaN;
    static_cast<VynValue*>(Main().FindObject(("Main." + path).c_str()))->GetData()->GetDouble(value, 0);
    return value;
  }

  // The forearm turned about the elbow by 0.2 + pi/2 t at the rate pi/2;
  // then the force level of every force.
  void Pose(double t) {
    const double theta = 0.2 + M_PI / 2.0 * t;
    double q[14] = {}, qd[12] = {};
    for (int k = 0; k < 2; ++k) {
      q[7 * k + 3] = 1.0;
      if (study_->GetSegs()[k] != Main().FindObject("Main.Fore")) continue;
      q[7 * k + 2] = -0.3;
      q[7 * k + 3] = std::cos(theta / 2.0);
      q[7 * k + 5] = std::sin(theta / 2.0);
      qd[6 * k + 4] = M_PI / 2.0;
    }
    study_->SetTime(t);
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->UpdateForces();
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(MuscleArm, PathLengthsAndLigamentLoadsOverTheElbowSweep) {
  const char* muscles[] = {"Biceps", "Triceps", "Brachialis", "General"};
  for (const ASweepRow& row : kSweep) {
    SCOPED_TRACE(row.t);
    Pose(row.t);
    const double expected[] = {row.biceps, row.triceps, row.brachialis, row.general};
    for (int i = 0; i < 4; ++i) {
      auto* muscle = Find<VynMuscle>(muscles[i]);
      ASSERT_NE(muscle, nullptr) << muscles[i];
      ExpectClose(muscle->GetState().lmt, expected[i], muscles[i]);
      EXPECT_EQ(Member(std::string(muscles[i]) + ".Lmt"), muscle->GetState().lmt) << muscles[i];
    }
    const struct {
      const char* name;
      double length, force;
    } ligaments[] = {{"Lig", row.lig, row.ligForce},
                     {"LigVia", row.ligVia, row.ligViaForce},
                     {"LigVia2", row.ligVia2, row.ligVia2Force}};
    for (const auto& l : ligaments) {
      auto* ligament = Find<VynLigament>(l.name);
      ASSERT_NE(ligament, nullptr) << l.name;
      ExpectClose(Member(std::string(l.name) + ".Pos"), l.length, l.name);
      // A stretched ligament pulls against lengthening.
      ExpectClose(ligament->GetFin()[0], -l.force, l.name);
    }
  }
}

// LmtDot against central differences of Lmt in time, and the general
// muscle's length and rate as the negated measure.
TEST_F(MuscleArm, LengtheningRatesAreTheDerivativesOfTheLengths) {
  const char* muscles[] = {"Biceps", "Triceps", "Brachialis", "General"};
  const double h = 1e-5;
  for (double t : {0.1, 0.45, 0.9}) {
    SCOPED_TRACE(t);
    double lengths[2][4];
    for (int side = 0; side < 2; ++side) {
      Pose(t + (side == 0 ? -h : h));
      for (int i = 0; i < 4; ++i) lengths[side][i] = Find<VynMuscle>(muscles[i])->GetState().lmt;
    }
    Pose(t);
    for (int i = 0; i < 4; ++i) {
      const double difference = (lengths[1][i] - lengths[0][i]) / (2.0 * h);
      const double rate = Find<VynMuscle>(muscles[i])->GetState().lmtDot;
      EXPECT_NEAR(rate, difference, 1e-6 * std::fabs(difference)) << muscles[i];
    }
    auto* measure = Find<VynKinMeasureBase>("TipX");
    auto* general = Find<VynMuscle>("General");
    EXPECT_EQ(general->GetDirection(), 1);
    EXPECT_EQ(Find<VynMuscle>("Biceps")->GetDirection(), -1);
    EXPECT_EQ(general->GetState().lmt, -measure->PosBuffer()[0]);
    EXPECT_EQ(general->GetState().lmtDot, -measure->VelBuffer()[0]);
  }
}

// The step sequence of the reference script: the force level, the
// recruited force handed over, then the output level.
TEST_F(MuscleArm, OutputLevelAfterRecruitedForces) {
  auto* biceps = Find<VynMuscle>("Biceps");
  ASSERT_NE(biceps, nullptr);
  EXPECT_EQ(biceps->GetResolvedMetabModel(), Main().FindObject("Main.MB"));
  EXPECT_EQ(Find<VynMuscle>("Brachialis")->GetResolvedMetabModel(), nullptr);
  size_t next = 0;
  for (size_t step = 0; step < std::size(kSteps); ++step) {
    Pose(kSteps[step].t);
    for (size_t r = next; r < std::size(kMuscleRows) && kMuscleRows[r].step == static_cast<int>(step); ++r) {
      auto* muscle = Find<VynMuscle>(kMuscleRows[r].name);
      muscle->SetRecruitedForce(kSteps[step].fm);
      // The known load is the passive part, with the muscle's sign.
      const double ft0 = muscle->GetState().ft0;
      EXPECT_EQ(muscle->GetFin()[0], muscle->GetDirection() < 0 ? -ft0 : ft0);
    }
    for (; next < std::size(kMuscleRows) && kMuscleRows[next].step == static_cast<int>(step); ++next) {
      const AMuscleRow& row = kMuscleRows[next];
      SCOPED_TRACE(std::string(row.name) + " step " + std::to_string(step));
      auto* muscle = Find<VynMuscle>(row.name);
      muscle->UpdateOutput();
      const VynMuscle::AState& s = muscle->GetState();
      ExpectClose(s.lmt, row.lmt, "Lmt");
      ExpectClose(s.lmtDot, row.lmtDot, "LmtDot");
      ExpectClose(s.strength, row.strength, "Strength");
      ExpectClose(s.ft, row.ft, "Ft");
      ExpectClose(s.activity, row.activity, "Activity");
      ExpectClose(muscle->GetFout()[0], row.fout, "Fout");
      ExpectClose(s.pm, row.pm, "Pm");
      ExpectClose(s.pmt, row.pmt, "Pmt");
      ExpectClose(s.pt, row.pt, "Pt");
      ExpectClose(s.pmet, row.pmet, "Pmet");
      ExpectClose(muscle->GetPmech(), row.pmt, "power");
      EXPECT_EQ(Member(std::string(row.name) + ".Fm"), std::max(kSteps[step].fm, 0.0));
      for (const auto& [member, value] : {std::pair<const char*, double>{"Ft", s.ft},
                                          {"Activity", s.activity},
                                          {"Pm", s.pm},
                                          {"Pt", s.pt},
                                          {"Pmet", s.pmet}})
        EXPECT_EQ(Member(std::string(row.name) + "." + member), value) << member;
    }
  }
  // A new analysis starts without the last recruited force.
  study_->ResetToLoadTimePositions();
  EXPECT_EQ(biceps->GetState().fm, 0.0);
}

// What the force level and the hand-over of the recruited force set is
// what the members Strength, Ft0, Ft0Grad and Fm report, read as any value
// is, before any output level; a negative force is handed over as 0.
TEST_F(MuscleArm, ForceLevelMembersReportTheState) {
  const struct {
    const char* name;
    double strength;  // NaN: the model's law, pose dependent
  } muscles[] = {{"Biceps", 400.0}, {"Brachialis", 400.0}, {"General", 200.0}, {"Weak", -5.0},
                 {"Limp", 0.0},     {"Triceps", kNaN},     {"Deltoid", kNaN}};
  for (const double t : {0.0, 0.7}) {
    Pose(t);
    for (const auto& m : muscles) {
      SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(t));
      auto* muscle = Find<VynMuscle>(m.name);
      ASSERT_NE(muscle, nullptr);
      const VynMuscle::AState& s = muscle->GetState();
      if (!std::isnan(m.strength)) EXPECT_EQ(s.strength, m.strength);
      const double handed = t == 0.0 ? 0.5 * s.strength + 1.0 : -3.0;
      muscle->SetRecruitedForce(handed);
      EXPECT_EQ(s.fm, std::max(handed, 0.0));
      for (const auto& [member, value] : {std::pair<const char*, double>{"Strength", s.strength},
                                          {"Ft0", s.ft0},
                                          {"Ft0Grad", s.ft0Grad},
                                          {"Fm", s.fm}})
        EXPECT_EQ(Member(std::string(m.name) + "." + member), value) << member;
    }
  }
}

// A muscle with an offset force: the known load is its passive part, and
// the tendon force the linear law Ft0 + Ft0Grad · activity.
TEST_F(MuscleArm, PassiveForceIsTheKnownLoad) {
  auto* deltoid = Find<VynMuscle>("Deltoid");
  ASSERT_NE(deltoid, nullptr);
  for (double t : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(t);
    Pose(t);
    const VynMuscle::AState& s = deltoid->GetState();
    ASSERT_GT(s.strength, 0.0);
    EXPECT_GT(s.ft0, 0.0);
    EXPECT_EQ(deltoid->GetFin()[0], -s.ft0);
    EXPECT_EQ(Member("Deltoid.Ft0"), s.ft0);
    deltoid->SetRecruitedForce(0.25 * s.strength);
    deltoid->UpdateOutput();
    ExpectClose(s.activity, 0.25, "Activity");
    ExpectClose(s.ft, s.ft0 + 0.25 * s.ft0Grad, "Ft");
    EXPECT_EQ(deltoid->GetFout()[0], -s.ft);
  }
}

}  // namespace
