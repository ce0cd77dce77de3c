// Inverse dynamics of mechanical studies on small fixtures: a static
// segment's reactions, a driven double pendulum against the moments of
// mech_study_references.py, the indeterminate systems, the force-dependent
// components, and the failures inside the step loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechStudy.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnOutputSearch.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

// t, shoulder moment, elbow moment.
const double kMoments[][3] = {
#include "MechStudyReferences.inc"
};

// The Hold equation takes both measures of the one segment, three linear and three rotational, so
// its six reactions match the six rigid-body degrees of freedom, and the variants below shift that
// balance. HOLD and EXTRA are tokens that StaticModel replaces before the text is loaded.
const char* const kStaticModel = R"(
Main = {
  VynFolder Model = {
    VynSeg Seg = { Mass = 3.0; Jii = {0.1, 0.2, 0.3}; };
    VynKinLinear Lin = { VynRefFrame &F = Main.Model.Seg; };
    VynKinRotational Rot = { VynRefFrame &F = Main.Model.Seg; Type = RotVector; };
    VynKinEq Hold = { VynKinMeasure &L = Main.Model.Lin; VynKinMeasure &R = Main.Model.Rot; HOLD };
    EXTRA
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; nStep = 2;
    Kinematics = { SolverType = KinSolOff; };
    VynOutputFile Table = { FileName = "static_segment.csv"; Values = {&Main.Model.Hold.Reaction.Fout}; }; };
};)";

// Each replace takes the first match only and is case-sensitive, so the member name Hold is left
// alone. The hold text lands ahead of the EXTRA token and therefore must not contain that word in
// capitals itself.
std::string StaticModel(const std::string& hold, const std::string& extra) {
  std::string text = kStaticModel;
  text.replace(text.find("HOLD"), 4, hold);
  text.replace(text.find("EXTRA"), 5, extra);
  return text;
}

class MechDynamicsTest : public MechStudyTest {
 protected:
  // Gives null when the object at the path is not an operation. Run dereferences its argument, so
  // the path has to name an operation of the model loaded last.
  VynOperation* Operation(const char* path) { return dynamic_cast<VynOperation*>(Main().FindObject(path)); }

  /// Runs the operation; "" or the header of the message it threw.
  std::string Run(VynOperation* operation) {
    std::string header;
    // The throw is caught inside the log capture, so output_ holds the complete log of this run,
    // replacing the load's log, by the time a caller prints it with a failed check.
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return header;
  }

  // Returns a copy of the forces, so the result does not change with a later analysis. A wrong
  // path is recorded as a failure and gives an empty vector; an ASSERT cannot be used here because
  // it returns without a value.
  std::vector<double> Fout(const char* path) {
    auto* reaction = dynamic_cast<VynReacForce*>(Main().FindObject(path));
    EXPECT_NE(reaction, nullptr) << path;
    if (reaction == nullptr) return {};
    return {reaction->GetFout().begin(), reaction->GetFout().end()};
  }
};

TEST_F(MechDynamicsTest, StaticSegmentCarriesItsWeightOnTheVerticalReaction) {
  ASSERT_EQ(LoadText(StaticModel("", "")), "") << output_;
  ASSERT_EQ(Run(Operation("Study.InverseDynamics")), "") << output_;
  const std::vector<double> f = Fout("Model.Hold.Reaction");
  ASSERT_EQ(f.size(), 6u);
  // The weight is 3.0 * 9.81 = 29.43 along global z, which is row 2 of the linear measure. The
  // magnitude is compared, so the check does not depend on the sign convention of reactions.
  EXPECT_NEAR(std::fabs(f[2]), 3.0 * 9.81, 1e-12);
  for (int i : {0, 1, 3, 4, 5}) EXPECT_NEAR(f[static_cast<size_t>(i)], 0.0, 1e-12) << i;
}

TEST_F(MechDynamicsTest, DrivenDoublePendulumMomentsEqualTheLagrangianTorques) {
  ASSERT_EQ(Load("mechstudy/double_pendulum.vyn"), "") << output_;
  ASSERT_EQ(Run(Operation("Study.InverseDynamics")), "") << output_;
  // Column 0 of kMoments is the time, so moment k of a row is compared with reference column k +
  // 1. The tolerance is relative to the reference value, one part in 1e8.
  const auto rows = Series("Study.Moments");
  ASSERT_EQ(rows.size(), 101u);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t k = 0; k < 2; ++k)
      EXPECT_NEAR(rows[i][k], kMoments[i][k + 1], 1e-8 * std::fabs(kMoments[i][k + 1])) << i << " " << k;
}

// The hold and extra texts go to StaticModel as they are; message is a fragment that the thrown
// header must contain.
struct IndeterminateCase {
  const char* name;
  const char* hold;
  const char* extra;
  const char* message;
};

TEST_F(MechDynamicsTest, IndeterminateSystemsAreReportedAtTheFirstStep) {
  // The first case has 5 active reactions for 6 degrees of freedom and fails on the count alone.
  // The second has 7, but Extra repeats a rotation that Hold already carries. The third has 5 + 1
  // = 6, enough by count, yet Twin acts along the same direction as row 0 of Hold, so only 5 are
  // independent.
  const IndeterminateCase cases[] = {
      {"one reaction off", "Reaction.Type = {On, On, Off, On, On, On};", "",
       "because the number of active reaction forces from kinematic constraints and drivers is smaller than the "
       "number of rigid-body degrees of freedom"},
      {"a seventh reaction", "", "VynKinEq Extra = { VynKinMeasure &R = Main.Model.Rot; MeasureOrganizer = {2}; };",
       "Model is kinetically indeterminate :  The number of independent reaction forces"},
      {"two coinciding directions", "Reaction.Type = {On, On, On, On, On, Off};",
       "VynKinEq Twin = { VynKinMeasure &L = Main.Model.Lin; MeasureOrganizer = {0}; };",
       "Model is kinetically indeterminate :  The number of independent reaction forces"},
  };
  for (const IndeterminateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadText(StaticModel(c.hold, c.extra)), "") << output_;
    const std::string header = Run(Operation("Study.InverseDynamics"));
    EXPECT_NE(header.find(c.message), std::string::npos) << header << output_;
    // The error left the step loop, and the output files were ended on the way.
    EXPECT_TRUE(Study()->GetOutputFiles().empty());
  }
}

TEST_F(MechDynamicsTest, SwitchedOffAndForceDependentComponents) {
  // Vertical position held force-dependently: solved with include, the
  // switched-off component reads 0 either way.
  ASSERT_EQ(LoadText(StaticModel("CType = {Hard, Hard, ForceDep, Hard, Hard, Hard}; "
                                 "Reaction.Type = {On, On, Off, On, On, On};",
                                 "VynKinEq Twin = { VynKinMeasure &R = Main.Model.Rot; MeasureOrganizer = {0}; "
                                 "Reaction.Type = {Off}; };")),
            "")
      << output_;
  // DoKineticAnalysis is called directly below, without the inverse dynamics operation around it,
  // so the kinematics are run by hand first.
  ASSERT_EQ(Run(Operation("Study.Kinematics")), "") << output_;
  VynMechStudyBase* study = Study();
  auto* twin = dynamic_cast<VynReacForce*>(Main().FindObject("Model.Twin.Reaction"));
  ASSERT_NE(twin, nullptr);
  // A nonzero start value makes the later zero meaningful: the analysis has to write the
  // switched-off component, not merely leave it alone.
  twin->GetFout()[0] = 7.0;
  // With true the force-dependent row 2 of Hold joins the unknowns although its reaction is Off: 5
  // + 1 = 6 unknowns for 6 equations, and that row carries the weight.
  CaptureLog([&] { EXPECT_TRUE(study->DoKineticAnalysis(true)); });
  EXPECT_TRUE(study->IsForceDepKinematics());
  EXPECT_NEAR(std::fabs(Fout("Model.Hold.Reaction")[2]), 3.0 * 9.81, 1e-12);
  EXPECT_EQ(Fout("Model.Twin.Reaction")[0], 0.0);

  ASSERT_EQ(LoadText(StaticModel("CType = {Hard, Hard, ForceDep, Hard, Hard, Hard}; "
                                 "Reaction.Type = {On, On, Off, On, On, On};",
                                 "VynKinEq Twin = { VynKinMeasure &L = Main.Model.Lin; MeasureOrganizer = {2}; };")),
            "")
      << output_;
  ASSERT_EQ(Run(Operation("Study.Kinematics")), "") << output_;
  auto* hold = dynamic_cast<VynReacForce*>(Main().FindObject("Model.Hold.Reaction"));
  ASSERT_NE(hold, nullptr);
  hold->GetFout()[2] = 5.0;
  // With false row 2 of Hold is left out and its 5.0 must be cleared. Twin now holds the vertical
  // position with an active reaction, which brings the count back to 6 and takes the weight.
  CaptureLog([&] { EXPECT_TRUE(Study()->DoKineticAnalysis(false)); });
  EXPECT_FALSE(Study()->IsForceDepKinematics());
  EXPECT_EQ(Fout("Model.Hold.Reaction")[2], 0.0);
  EXPECT_NEAR(std::fabs(Fout("Model.Twin.Reaction")[0]), 3.0 * 9.81, 1e-12);
}

TEST_F(MechDynamicsTest, MissingKinematicAnalysisEndsStepZeroWithItsReason) {
  ASSERT_EQ(LoadText(StaticModel("", "")), "") << output_;
  // Created directly under the study and given no kinematic analysis, unlike the study's own
  // InverseDynamics. Nothing objects when it is created; the lack shows only when the first step
  // runs.
  auto* own = NewMember<VynMechOprInvDynAnl>(
      Study(), ACollectedStr("Bare"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  const std::string header = Run(own);
  EXPECT_NE(header.find("time step 0"), std::string::npos) << header;
  EXPECT_NE(header.find("Kinematic Analysis Operation is missing in the Inverse Dynamics Operation"), std::string::npos)
      << header;
}

TEST_F(MechDynamicsTest, KinematicFailureKeepsTheStepsUpToItAndClosesTheOutput) {
  std::string model =
      osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/mechstudy/double_pendulum.vyn");
  // Four Newton iterations per step: enough for the small step to t = 0.01,
  // too few for the jump to t = 0.6.
  model = osmira::test::ReplaceAll(model, "Kinematics = { KinematicTol = 1e-12;",
                                   "tArray = {0.0, 0.01, 0.6}; Kinematics = { KinematicTol = 1e-12; MaxIteration = 4;");
  ASSERT_EQ(LoadText(model), "") << output_;
  const std::string header = Run(Operation("Study.InverseDynamics"));
  EXPECT_NE(header.find("time step 2"), std::string::npos) << header << output_;
  const auto rows = Series("Study.Moments");
  // Three rows for three times: the output also has a row for the step that failed. Only rows 0
  // and 1 are compared, since the kinematics of the last one did not converge.
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(rows[i][0], kMoments[i][1], 1e-8 * std::fabs(kMoments[i][1])) << i;
}

}  // namespace
