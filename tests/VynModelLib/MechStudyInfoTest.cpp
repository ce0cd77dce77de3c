// The mechanical study's members and listings: the system information of a
// one-segment revolute model in the object description and from the
// ModelInformation operation, the obligatory gravity, the deprecated
// first-generation study, and the defaults and checks of the setting folders.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechStudy.h"
#include "VynModelLib/VynOprSetForceDepKin.h"
#include "VynModelLib/VynOprSetOptim.h"
#include "VynScript/DescriptionPage.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using mechstudytest::MechStudyTest;

// Attributes for the objects that the tests create with NewMember instead of loading them from
// model text.
const AMemberAttributes kAttrs(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);

// The segment's centre is at x = 0.5 and Top sits at -0.5 from it, so Top coincides with Pivot at
// the origin and the hinge is closed at load. A revolute joint takes 5 of the segment's 6 degrees
// of freedom and no driver takes the last one; the numbers expected in the listings follow from
// this.
const char* const kHingeModel = R"(
Main = {
  VynFolder Model = {
    VynFixedRefFrame Ground = { VynRefNode Pivot = { sRel = {0.0, 0.0, 0.0}; }; };
    VynSeg Seg = { Mass = 1.0; Jii = {0.01, 0.1, 0.1}; r0 = {0.5, 0.0, 0.0};
      VynRefNode Top = { sRel = {-0.5, 0.0, 0.0}; }; };
    VynRevoluteJoint Hinge = { VynRefFrame &F0 = Main.Model.Ground.Pivot; VynRefFrame &F1 = Main.Model.Seg.Top; Axis = z; };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; GRAVITY };
};)";

// The search is case-sensitive and finds only the capital token. The text put in its place may
// carry further study members after the gravity, as the settings checks below do, or be empty to
// leave gravity out.
std::string HingeModel(const char* gravity) {
  std::string text = kHingeModel;
  text.replace(text.find("GRAVITY"), 7, gravity);
  return text;
}

class MechInfoTest : public MechStudyTest {
 protected:
  // Collects the listing straight from the study into a string. The ModelInformation operation
  // writes its own listing to the log instead, so that one is read through CaptureLog.
  std::string Description() {
    std::ostringstream os;
    Study()->PrintModelInfo(os);
    return os.str();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(MechInfoTest, OneSegmentRevoluteModelInTheDescriptionAndTheOperation) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  const std::string text = Description();
  EXPECT_TRUE(Has(text, "-------------------------------\nMechanical System Infomation\n")) << text;
  // Five constraints are counted twice from different sides: here per segment, with the joint that
  // contributes them, and in the next check per joint, with the segments it touches. The one joint
  // coordinate is what remains of 6 - 5.
  EXPECT_TRUE(Has(text, "1) List of segments:\n0: Main.Model.Seg  Constraints(5): Hinge(5)\n")) << text;
  EXPECT_TRUE(Has(text, "0: Main.Model.Hinge (5constr., 1coords.)  Segments(1): Seg\n")) << text;
  EXPECT_TRUE(Has(text, "Drivers:\n- none!\n")) << text;
  EXPECT_TRUE(Has(text, "Other:\n- none!\n")) << text;
  EXPECT_TRUE(Has(text, "Total number of rigid-body d.o.f.: 6\n")) << text;
  EXPECT_TRUE(Has(text, "Joints:  5\nDrivers: 0\nOther:   0\nTotal:   5\n")) << text;
  EXPECT_TRUE(Has(text, "0: Main.Model.Hinge.Constraints.Reaction (5 active of 5 reactions)  Segments(1): Seg\n"))
      << text;
  EXPECT_TRUE(Has(text, "Total number of active reaction and driver forces: 5\n")) << text;

  auto* info = dynamic_cast<VynOperation*>(Main().FindObject("Study.ModelInformation"));
  ASSERT_NE(info, nullptr);
  // The operation's lines differ from the description's: the joint line ends without its segments,
  // and the reaction line has no space before the bracket. The expected texts of the two listings
  // are therefore not interchangeable.
  const std::string log = CaptureLog([&] { info->Execute(nullptr); });
  EXPECT_TRUE(Has(log, "0: Main.Model.Hinge (5constr., 1coords.)\n")) << log;
  EXPECT_TRUE(Has(log, "Drivers:\n- none!\n")) << log;
  EXPECT_TRUE(Has(log, "Total number of joint coordinates: 1\n")) << log;
  // The operation lists the joint's reaction whether or not the system is set up.
  EXPECT_TRUE(Has(log, "0: Main.Model.Hinge.Constraints.Reaction(5 active of 5 reactions)\n")) << log;
}

// The "Object Description" page carries the listing as the study's system
// text, followed by the objects the study was configured after.
TEST_F(MechInfoTest, DescriptionPageEndsTheListingWithTheConfigurationDependencies) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  std::ostringstream os;
  WriteDescription(*Study(), os, ATex::kModePlain);
  const std::string page = os.str();
  const size_t system = page.find("System description:");
  const size_t listing = page.find("Mechanical System Infomation\n");
  const size_t total = page.find("Total number of active reaction and driver forces: 5\n\n");
  const size_t dependencies = page.find("Configuration dependencies:\n");
  // These must be ASSERTs ahead of the order checks: a failed find gives npos, the largest size_t,
  // and an order check such as system < listing would then pass with the listing absent.
  ASSERT_NE(system, std::string::npos) << page;
  ASSERT_NE(listing, std::string::npos) << page;
  ASSERT_NE(total, std::string::npos) << page;
  ASSERT_NE(dependencies, std::string::npos) << page;
  EXPECT_LT(system, listing);
  EXPECT_LT(total, dependencies);
  // The search starts at the dependencies heading, so a mention of the same object earlier on the
  // page does not count.
  for (const char* dependency : {"    'Main.Model.Seg'\n", "    'Main.Model.Hinge'\n", "    'Main.Model.Ground'\n"})
    EXPECT_NE(page.find(dependency, dependencies), std::string::npos) << dependency << page;
}

TEST_F(MechInfoTest, StudyNotYetSetUpListsNoReactions) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  auto* fresh = NewMember<VynMechStudy>(&Main(), ACollectedStr("Fresh"), kAttrs);
  // Guards the premise of the test: a study added after the load has not been set up. Printing it
  // must still work and give an empty reaction list with a total of 0.
  ASSERT_FALSE(fresh->IsSystemSetUp());
  std::ostringstream os;
  fresh->PrintModelInfo(os);
  const std::string text = os.str();
  EXPECT_TRUE(Has(text, "3) List of reaction forces:\n\nTotal number of active reaction and driver forces: 0\n"))
      << text;
}

TEST_F(MechInfoTest, ForceDependentEquationIsCountedByType) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  auto* ctype = dynamic_cast<VynEnum*>(Main().FindObject("Model.Hinge.Constraints.CType"));
  VynEnumState* forceDep = FindGlobalState("ForceDep");
  ASSERT_NE(ctype, nullptr);
  ASSERT_NE(forceDep, nullptr);
  // Index 4 is the last of the hinge's five equations. The state is changed in the loaded model
  // without a reload, so the listing has to count the types when it prints. It then shows 5 in
  // all, split into 4 unchanged, 0 of the middle type and 1 force-dependent.
  ctype->GetData()->SetAt(forceDep, 4);
  const std::string text = Description();
  EXPECT_TRUE(Has(text, "  Constraints(5:4,0,1): Hinge(5:4,0,1)\n")) << text;
}

TEST_F(MechInfoTest, MechanicalStudyWithoutGravityFailsAtLoad) {
  // LoadText returns the header of the load error, or an empty string when the load passes, so a
  // model accepted without gravity fails this check as well.
  const std::string header = LoadText(HingeModel(""));
  EXPECT_TRUE(Has(header, "Gravity")) << header << output_;
}

TEST_F(MechInfoTest, StudyBuildsItsOperationsAndDeprecatedMembers) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  auto* study = dynamic_cast<VynMechStudy*>(Study());
  ASSERT_NE(study, nullptr);
  VynMechOprInvDynAnl* inverse = study->GetInverseDynamics();
  ASSERT_NE(inverse, nullptr);
  // The inverse dynamics refers to the study's Kinematics and runs
  // InitialConditions first.
  const VynObject* kinematics = inverse->FindMemberByName(ACollectedStr("Kinematics"));
  ASSERT_NE(kinematics, nullptr);
  // Pointers are compared: the operation must refer to the study's own Kinematics object and not
  // to an equal copy, so that settings made on the study also govern the inverse dynamics.
  EXPECT_EQ(kinematics->GetReferenceTarget(), study->GetKinematics());
  const VynObject* first = inverse->GetPreOperation()->FindMemberByName(ACollectedStr("InitialConditions"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetReferenceTarget(), study->GetInitialConditions());
  // The old names must still be found on the study, but marked as deprecated.
  for (const char* name : {"KinematicTol", "ModelInformation", "SetInitialConditions", "InverseDynamicAnalysis"}) {
    const VynObject* member = study->FindMemberByName(ACollectedStr(name));
    ASSERT_NE(member, nullptr) << name;
    EXPECT_EQ(member->GetMemberAttributes().GetAppearance(), AMemberAttributes::Deprecated) << name;
  }
  EXPECT_FALSE(inverse->GetForceDepKin() == nullptr);
  // Newton applies when the model names no solver. The settings checks below build on this
  // default: their cases without a SolverType are judged by the rules for Newton.
  EXPECT_EQ(inverse->GetForceDepKin()->GetSolverType(), VynOprSetForceDepKin::FDK_Solver_Newton);
}

TEST_F(MechInfoTest, DeprecatedStudyClassWarnsOnce) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  auto* old = NewMember<VynMechStudy1>(&Main(), ACollectedStr("Old"), kAttrs);
  const std::string log = CaptureLog([&] { old->ReportDeprecated(); });
  const std::string text = "VynMechStudy1 and VynBodyStudy1 are deprecated/non-functional classes";
  // The second search starts one character after the first hit, so it finds only a further
  // occurrence; a single call must write the text once.
  const size_t at = log.find(text);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(text, at + 1), std::string::npos) << log;
  EXPECT_TRUE(Has(log, "WARNING")) << log;
  EXPECT_TRUE(Has(log, "Deprecated Class")) << log;
}

// The first-generation body study carries its fourteen recruitment members
// after those of its base, in order, each deprecated and without a default.
TEST_F(MechInfoTest, DeprecatedBodyStudyHasItsMembersInOrder) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  auto* old = NewMember<OsmiraStudy1>(&Main(), ACollectedStr("OldBody"), kAttrs);
  using M = AMemberAttributes;
  // The rows are in member order, which the loop relies on. Two stand out: RecruitmentSolver is
  // the only obligatory one, and MaxMuscleActivity is an output whose initialisation is denied.
  const struct {
    const char* name;
    M::TInitialisation initialisation;
    M::TEvaluationMoment moment;
  } expected[] = {
      {"RecruitmentSolver", M::Obligatory, M::Const},  {"RecruitmentIterativeMethod", M::Optional, M::Const},
      {"RecruitmentLpPenalty", M::Optional, M::Const}, {"RecruitmentQpPenalty", M::Optional, M::Const},
      {"ReduceEquilEq", M::Optional, M::Const},        {"ReactionForceLimit", M::Optional, M::Const},
      {"StrongMuscleLimit", M::Optional, M::Const},    {"MuscleEliminationTol", M::Optional, M::Const},
      {"ActivityLowerLimit", M::Optional, M::Const},   {"EquilEqExportFileName", M::Optional, M::Const},
      {"MaxMuscleActivity", M::Denied, M::OutputVar},  {"NRSimplex", M::Optional, M::Const},
      {"OOSolSimplex", M::Optional, M::Const},         {"OOSolQP", M::Optional, M::Const},
  };
  const auto& members = old->GetMembers();
  // The position of the first own member is counted back from the end, so members may be added to
  // the base without touching this test. The size is asserted first because the unsigned
  // subtraction would otherwise wrap around.
  ASSERT_GE(members.size(), std::size(expected));
  const size_t first = members.size() - std::size(expected);
  // The member just before the fourteen must be the last one of the base, which shows that none of
  // the own members is missing from the table's front. Wrapping one side in std::string makes this
  // compare the characters and not two pointers.
  EXPECT_EQ(members[first - 1]->GetName().CStr(), std::string("KinematicRelax"));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const VynObject* member = members[first + i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(member->GetName().CStr(), std::string(expected[i].name));
    EXPECT_EQ(member->GetMemberAttributes().GetInitialisation(), expected[i].initialisation);
    EXPECT_EQ(member->GetMemberAttributes().GetEvalMoment(), expected[i].moment);
    EXPECT_EQ(member->GetMemberAttributes().GetAppearance(), M::Deprecated);
  }
  // Name, order and attributes say nothing about the kind of a member, so one of the penalties is
  // also checked for its class.
  EXPECT_TRUE(Main().FindObject("OldBody.RecruitmentLpPenalty")->IsKindOf(VynVar::RuntimeClass()));
}

// The settings text is placed inside the ForceDepKin folder of the study's InverseDynamics, and
// message is a fragment of the header expected from the refresh of the design values.
struct SettingsCase {
  const char* name;
  const char* settings;
  const char* message;  // "" when the load passes
};

TEST_F(MechInfoTest, ForceDependentSettingsChecks) {
  // The repeat limit is checked only for the Complex solver: 0 is refused there but accepted in
  // the "newton no repeat" case, which keeps the default solver. With two bad values, the
  // tolerance is reported and the iteration count is not.
  const SettingsCase cases[] = {
      {"defaults", "", ""},
      {"zero tolerance", "ForceTol = 0.0;", "ForceTol must be small positive number"},
      {"zero iterations", "MaxIteration = 0;", "MaxIteration must be positive integer"},
      {"both", "ForceTol = 0.0; MaxIteration = 0;", "ForceTol must be small positive number"},
      // The Complex solver must move its worst point at least once, and its
      // population is sized before the first step.
      {"complex", "SolverType = FDK_Solver_Complex;", ""},
      {"complex no repeat", "SolverType = FDK_Solver_Complex; ComplexMaxNumRepeat = 0;",
       "ComplexMaxNumRepeat' is out of range"},
      {"complex negative repeat", "SolverType = FDK_Solver_Complex; ComplexMaxNumRepeat = -3;",
       "ComplexMaxNumRepeat' is out of range"},
      {"newton no repeat", "ComplexMaxNumRepeat = 0;", ""},
      {"complex huge population", "SolverType = FDK_Solver_Complex; ComplexPopulationSize = 2000000000;",
       "ComplexPopulationSize' is out of range"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gravity =
        std::string("Gravity = {0.0, -9.81, 0.0}; InverseDynamics = { ForceDepKin = { ") + c.settings + " }; };";
    // The load has to pass in every case, also with values out of range; the error is expected
    // only from UpdateDesignVariables below.
    ASSERT_EQ(LoadText(HingeModel(gravity.c_str())), "") << output_;
    // The settings are design values: checked when a run refreshes them.
    std::string header;
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { Study()->UpdateDesignVariables(); }); });
    // An empty message needs its own branch: searching for an empty string succeeds in any text,
    // so Has would accept an unexpected error.
    if (*c.message == '\0') {
      EXPECT_EQ(header, "") << output_;
    } else {
      EXPECT_TRUE(Has(header, c.message)) << header << output_;
      // Matters for the "both" case, where MaxIteration is wrong too but must not appear in the
      // header, because the first failed check ends the refresh.
      EXPECT_FALSE(Has(header, "MaxIteration") && Has(c.settings, "ForceTol")) << header;
    }
  }
}

TEST_F(MechInfoTest, SettingFolderDefaults) {
  ASSERT_EQ(LoadText(HingeModel("Gravity = {0.0, -9.81, 0.0};")), "") << output_;
  // Nothing in this model sets these values, so what is read here is what the folder starts with.
  // Exact comparison is right because a default and its literal here are the same double.
  VynOprSetForceDepKin* fdk = dynamic_cast<VynMechStudy*>(Study())->GetInverseDynamics()->GetForceDepKin();
  EXPECT_EQ(fdk->GetForceTol(), 0.001);
  EXPECT_EQ(fdk->GetMaxIteration(), 100);
  EXPECT_EQ(fdk->GetPerturbation(), 1e-5);
  EXPECT_EQ(fdk->GetComplexPowerExp(), 2.0);
  EXPECT_EQ(fdk->GetComplexAnalysisFailedPenalty(), 1e16);
  // The negative default is itself accepted by the check: the "complex" case above selects that
  // solver without giving a population size and passes.
  EXPECT_EQ(fdk->GetComplexPopulationSize(), -1);

  // The remaining folders are created on their own under Main and read at once, so their values
  // come from construction alone, without model text or a refresh. Their variables are read
  // through the raw data, where element 0 is the single value.
  auto* qp = NewMember<VynOprSetOOSolQP>(&Main(), ACollectedStr("QP"), kAttrs);
  EXPECT_EQ(qp->GetZero()->GetData()->GetDoubleData()[0], 1e-6);
  EXPECT_EQ(qp->GetPert()->GetData()->GetDoubleData()[0], 0.0);
  auto* simplex = NewMember<VynOprSetNRSimplex>(&Main(), ACollectedStr("NR"), kAttrs);
  EXPECT_EQ(simplex->GetCoefZeroRel()->GetData()->GetDoubleData()[0], 100.0);
  auto* ode = NewMember<VynOprSetODE>(&Main(), ACollectedStr("ODE"), kAttrs);
  // The state is compared by name, as text, so the check does not depend on its position in the
  // enumeration.
  EXPECT_EQ(std::string(ode->GetType()->GetStateName().CStr()), "ODE_RK45dp");
  EXPECT_EQ(ode->GetDt0()->GetData()->GetDoubleData()[0], 0.001);
  EXPECT_TRUE(ode->GetRK()->GetEmbeddedOnOff()->IsOn());
  EXPECT_TRUE(ode->GetRK()->GetAdaptStepsizeOnOff()->IsOn());
}

}  // namespace
