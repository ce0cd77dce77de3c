// The kinematic study in process: the first-generation solve's cases, the
// failure reports and the output they leave, the single step, the solver
// settings and their checks, and the replay of the recorded run. Models are
// the four-bar fixture with one change each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinStudy.h"
#include "VynModelLib/VynMechOpr.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynOprSetKinSolver.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynValueClasses.h"
#include "mech/KinSolverNewtonRaphson.h"
#include "mech/KinSolverOptNewtonRaphson.h"
#include "mech/KinematicSolver.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// {t, phi, phi', phi''} of the rocker, from kin_study_references.py.
const double kReference[][4] = {
#include "KinStudyReferences.inc"
};

const std::string kFixture = osmira::test::SourcePath("tests/VynModelLib") + "/models/kinstudy/fourbar.vyn";
const char* const kKinematicsLine = "Kinematics = { KinematicTol = 1e-12; SolverType = KinSolOff; };";
const char* const kDriverLine =
    "VynKinEqSimpleDriver Drive = { VynKinMeasure &Angle = Main.Model.JA; DriverPos = {0.7853981633974483}; "
    "DriverVel = {1.0}; };";

struct Variant {
  std::string kinematics = kKinematicsLine;                // the study's Kinematics line
  std::string driver = kDriverLine;                        // the driver's line
  std::string extra;                                       // lines added to the model folder
  std::string study;                                       // lines added to the study
  std::vector<std::pair<std::string, std::string>> edits;  // further replacements
};

// The first-generation solver for the initial conditions too.
const char* const kInitialKinSolOff = "InitialConditions = { SolverType = KinSolOff; };";

class KinStudyTest : public mechstudytest::MechStudyTest {
 protected:
  std::string LoadVariant(const Variant& v) {
    std::string text = osmira::test::ReadFile(kFixture);
    text = osmira::test::ReplaceAll(text, kKinematicsLine, v.kinematics + "\n" + v.study);
    text = osmira::test::ReplaceAll(text, kDriverLine, v.driver + "\n" + v.extra);
    text = osmira::test::ReplaceAll(text, "\"fourbar.csv\"", "\"" + TablePath() + "\"");
    for (const auto& [from, to] : v.edits) text = osmira::test::ReplaceAll(text, from, to);
    return LoadText(text);
  }
  static std::string TablePath() { return testing::TempDir() + "kinstudy_table.csv"; }

  VynMechOprKinAnl* Operation(const char* path) {
    VynObject* object = Main().FindObject(path);
    return object != nullptr && object->IsKindOf(VynMechOprKinAnl::RuntimeClass())
               ? static_cast<VynMechOprKinAnl*>(object)
               : nullptr;
  }

  /// Runs the operation; "" or the header of the message it threw. What it
  /// printed is kept in output_.
  std::string Run(const char* path) {
    VynMechOprKinAnl* operation = Operation(path);
    EXPECT_NE(operation, nullptr) << path;
    if (operation == nullptr) return "no operation";
    std::string header;
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return header;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// The first-generation solve on the four-bar with one change each: what it
// reports and whether the run goes through.
struct FirstGenerationCase {
  const char* name;
  Variant variant;
  const char* thrown;               // "" when the run completes
  std::vector<std::string> output;  // texts the run prints
  int attemptWarnings;              // "attempt no." lines
  int continuedLines = 0;           // lines saying a full-rank step ended the attempts
  double groundD = 3.0;             // x of the rocker's ground pivot
};

// The four-bar of groundD with every link along x and closed: crank 1 and
// coupler 3 reach x = 4, and so does the rocker of 2 from x = 2. In that
// pose the x rows of the loop are dependent (the mechanism can fold either
// way), so the first Jacobian is exactly rank-deficient, while the crank's
// driver still has a consistent linear step that unfolds it.
const std::vector<std::pair<std::string, std::string>> kFoldedStart = {
    {"VynRefNode D = { sRel = {3.0, 0.0, 0.0}; };", "VynRefNode D = { sRel = {2.0, 0.0, 0.0}; };"},
    {"RotMat(0.8, z)", "RotMat(0.0, z)"},
    {"r0 = {0.7, 0.7, 0.0}; Axes0 = RotMat(0.3, z);", "r0 = {1.0, 0.0, 0.0}; Axes0 = RotMat(0.0, z);"},
    {"r0 = {3.0, 0.0, 0.0}; Axes0 = RotMat(1.2, z);", "r0 = {2.0, 0.0, 0.0}; Axes0 = RotMat(0.0, z);"},
};

TEST_F(KinStudyTest, FirstGenerationCases) {
  const std::string duplicate =
      "VynRevoluteJoint JD2 = { VynRefFrame &F0 = Main.Model.Ground.D; VynRefFrame &F1 = Main.Model.Rocker.D; "
      "Axis = z; };";
  Variant folded;
  folded.study = kInitialKinSolOff;
  folded.edits = kFoldedStart;
  const FirstGenerationCase cases[] = {
      {"duplicated joint",
       {.extra = duplicate, .study = kInitialKinSolOff},
       "",
       {"Additional constraints appear to be dependent (5 redundant constraint(s) found), so analysis completed "
        "successfully."},
       0},
      {"missing driver",
       // A zero tolerance keeps the iteration going on the rank-deficient
       // Jacobian of the underdetermined system.
       {.driver = "", .study = "InitialConditions = { SolverType = KinSolOff; KinematicTol = 0.0; };"},
       "Model is kinematically indeterminate :  Position analysis failed",
       {"attemps to continue (attempt no. 5)"},
       5},
      {"full-rank step between",
       folded,
       "",
       {"attemps to continue (attempt no. 1)", " - attempt successfull, kinematic analysis continues.\n"},
       1,
       1,
       2.0},
  };
  for (const FirstGenerationCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadVariant(c.variant), "") << output_;
    const std::string thrown = Run("Study.Kinematics");
    if (*c.thrown == '\0') {
      EXPECT_EQ(thrown, "") << output_;
      // Solved at t = 1: the crank is at its driver's angle and the loop is
      // closed, B to C the coupler's length, on whichever branch.
      const double crank = Number("Model.JA.Pos"), rocker = Number("Model.JD.Pos");
      EXPECT_NEAR(crank, 0.7853981633974483 + 1.0, 1e-9);
      const double cx = c.groundD + 2.0 * std::cos(rocker), cy = 2.0 * std::sin(rocker);
      EXPECT_NEAR(std::hypot(cx - std::cos(crank), cy - std::sin(crank)), 3.0, 1e-9);
      if (c.groundD == 3.0) {
        EXPECT_NEAR(rocker, kReference[100][1], 1e-9);
      }
    } else {
      EXPECT_NE(thrown.find(c.thrown), std::string::npos) << thrown;
    }
    for (const std::string& text : c.output) EXPECT_NE(output_.find(text), std::string::npos) << text << output_;
    EXPECT_EQ(Count(output_, "(attempt no. "), c.attemptWarnings) << output_;
    EXPECT_EQ(Count(output_, "attempt successfull"), c.continuedLines) << output_;
  }
}

TEST_F(KinStudyTest, SingleIterationTakesExactlyOneFullNewtonStep) {
  ASSERT_EQ(LoadVariant({}), "") << output_;
  VynMechStudyBase* study = Study();
  study->ResetToLoadTimePositions();
  double before = 0.0;
  {
    std::vector<double> r(study->GetSizes().nPos);
    study->GetConstraintPosValues(r.data());
    for (double x : r) before = std::max(before, std::fabs(x));
  }
  std::string log;
  double single = 0.0;
  log = CaptureLog([&] { single = study->KinSolOffPositionAnalysis(0.0, 1e-12, 50, 1.0, false, false, true); });
  std::vector<double> afterSingle(7 * study->GetSegments().size());
  study->GetAllPosCoords(afterSingle.data());
  EXPECT_EQ(log.find("Too many iterations"), std::string::npos) << log;

  // One iteration of the ordinary solve takes the same single step.
  study->ResetToLoadTimePositions();
  double one = 0.0;
  log = CaptureLog([&] { one = study->KinSolOffPositionAnalysis(0.0, 1e-12, 1, 1.0, false, false, false); });
  std::vector<double> afterOne(afterSingle.size());
  study->GetAllPosCoords(afterOne.data());
  EXPECT_NE(log.find("Too many iterations used"), std::string::npos) << log;
  EXPECT_EQ(single, one);
  for (size_t i = 0; i < afterOne.size(); ++i) EXPECT_EQ(afterSingle[i], afterOne[i]) << i;
  EXPECT_GT(single, 1e-12);
  EXPECT_LT(single, before);
}

TEST_F(KinStudyTest, PositionOnlyLeavesZeroVelocitiesAndAccelerations) {
  Variant v;
  v.kinematics = "Kinematics = { KinematicTol = 1e-12; SolverType = KinSolOff; PosAnalysisOnlyOnOff = On; };";
  ASSERT_EQ(LoadVariant(v), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  VynMechStudyBase* study = Study();
  std::vector<double> values(6 * study->GetSegments().size());
  study->GetAllVelCoords(values.data());
  for (double x : values) EXPECT_EQ(x, 0.0);
  study->GetAllAccCoords(values.data());
  for (double x : values) EXPECT_EQ(x, 0.0);
  EXPECT_NEAR(Number("Model.JD.Pos"), kReference[100][1], 1e-9);
}

// A failed step is reported by number and reason, and the output table of
// the run still ends: the XML table is well formed.
TEST_F(KinStudyTest, FailureReportsAndTheEndedOutputTable) {
  struct FailureCase {
    const char* name;
    Variant variant;
    const char* header;
  };
  Variant iterations;
  // One Newton step from the initial conditions' solution cannot reach a
  // zero tolerance.
  iterations.kinematics = "Kinematics = { KinematicTol = 0.0; SolverType = KinSolOff; MaxIteration = 1; };";
  Variant nan;
  // The driven acceleration is near the largest double: the second step's
  // positions overflow.
  nan.driver =
      "VynKinEqPolynomialDriver Drive = { VynKinMeasure &Angle = Main.Model.JA; "
      "PolyCoef = {{0.7853981633974483, 1.0, 8e307}}; };";
  Variant infinite;
  // A harmonic of zero amplitude at a frequency whose square overflows: at
  // t = 0 the driven angle and rate are finite, the driven acceleration is
  // infinity times zero, NaN. The initial conditions solve positions only,
  // so that the failure comes in the run, whose output is open.
  infinite.driver =
      "VynKinEqFourierDriver Drive = { VynKinMeasure &Angle = Main.Model.JA; Type = CosSin; Freq = 1e160; "
      "A = {{0.7853981633974483, 0.0}}; B = {{0.0, 0.0}}; };";
  infinite.study = "InitialConditions = { SolverType = KinSolOff; PosAnalysisOnlyOnOff = On; };";
  const FailureCase cases[] = {
      {"iterations", iterations, "Kinematic analysis failed in time step 0 : Failed to solve position constriants"},
      {"overflow", nan, "Kinematic analysis failed in time step 1 : Indefinite positions"},
      {"NaN acceleration", infinite, "Kinematic analysis failed in time step 0 : Indefinite accelerations"},
  };
  const std::string xmlPath = testing::TempDir() + "kinstudy_failed.xml";
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Variant v = c.variant;
    if (v.study.empty()) v.study = kInitialKinSolOff;
    v.study += "VynOutputFile Xml = { FileName = \"" + xmlPath + "\"; Format = 1; Values = {&Main.Model.JD.Pos}; };";
    // The table of an earlier case must not stand in for this one's.
    std::remove(xmlPath.c_str());
    ASSERT_EQ(LoadVariant(v), "") << output_;
    const std::string header = Run("Study.Kinematics");
    EXPECT_NE(header.find(c.header), std::string::npos) << header;
    const std::string xml = osmira::test::ReadFile(xmlPath);
    EXPECT_NE(xml.find("</table>"), std::string::npos) << xml;
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
      const std::string command = "xmllint --noout " + xmlPath;
      EXPECT_EQ(std::system(command.c_str()), 0) << xml;
    }
  }
}

// A NaN in the accelerations alone, after a solved step.
TEST_F(KinStudyTest, NaNAccelerationIsAnIndefiniteStep) {
  ASSERT_EQ(LoadVariant({}), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  VynMechStudyBase* study = Study();
  std::vector<double> accelerations(6 * study->GetSegments().size(), 0.0);
  accelerations[9] = std::nan("");
  study->SetAllAccCoords(accelerations.data());
  t_ErrVal error;
  const std::string header =
      loadtest::ThrownHeader([&] { Operation("Study.Kinematics")->CheckStepResult(7, 1e-12, error); });
  EXPECT_NE(header.find("Kinematic analysis failed in time step 7 : Indefinite accelerations"), std::string::npos)
      << header;
}

TEST_F(KinStudyTest, SingleStepNumberIsClamped) {
  const struct {
    const char* number;
    int step;
  } cases[] = {{"-3", 0}, {"40", 40}, {"101", 100}, {"5000", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Variant v;
    v.study = std::string("InitialConditions = { SolverType = KinSolOff; SingleStepNo = ") + c.number + "; };";
    ASSERT_EQ(LoadVariant(v), "") << output_;
    ASSERT_EQ(Run("Study.InitialConditions"), "") << output_;
    EXPECT_EQ(Number("Study.t"), kReference[c.step][0]);
    EXPECT_NEAR(Number("Model.JD.Pos"), kReference[c.step][1], 1e-6);
  }
}

TEST_F(KinStudyTest, InitialConditionsFollowTheSolverOfKinematicsUnlessSet) {
  Variant follows;
  follows.kinematics =
      "Kinematics = { SolverType = KinSolSettingNotUsed; Solver = &Main.Study.Kinematics.SolverOptions.KinSolDet2; };";
  follows.study = "nStep = 3;";
  ASSERT_EQ(LoadVariant(follows), "") << output_;
  auto* study = static_cast<VynKinStudy*>(Study());
  auto target = [](VynMechOprKinAnl* operation) { return operation->GetSolverMember()->GetData()->At(0).object; };
  EXPECT_EQ(target(study->GetInitialConditions()), Main().FindObject("Study.Kinematics.SolverOptions.KinSolDet2"));

  Variant own = follows;
  own.study = "nStep = 3; InitialConditions = { Solver = &Main.Study.InitialConditions.SolverOptions.KinSolDet1; };";
  ASSERT_EQ(LoadVariant(own), "") << output_;
  study = static_cast<VynKinStudy*>(Study());
  study->OnEvaluationMomentStart(AMemberAttributes::DesignVar);
  EXPECT_EQ(target(study->GetInitialConditions()),
            Main().FindObject("Study.InitialConditions.SolverOptions.KinSolDet1"));
  // Running Kinematics runs InitialConditions first, through its pre-operation.
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  EXPECT_LT(output_.find("InitialConditions"), output_.find("Kinematic analysis..."));
}

TEST_F(KinStudyTest, DefaultSettingsBuildThePrimarySolverAndBothFallbacks) {
  Variant v;
  v.kinematics = "Kinematics = { KinematicTol = 1e-12; SolverType = KinSolSettingNotUsed; };";
  ASSERT_EQ(LoadVariant(v), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  AMech::CKinematicSolver* solver = Operation("Study.Kinematics")->GetPositionSolver();
  ASSERT_NE(solver, nullptr);
  EXPECT_NE(solver->GetPrimarySolver(), nullptr);
  EXPECT_EQ(solver->GetNumFallbackSolvers(), 2u);
  EXPECT_NEAR(Number("Model.JD.Pos"), kReference[100][1], 1e-9);
}

TEST_F(KinStudyTest, SettingErrorsAreRefused) {
  const struct {
    const char* name;
    const char* study;
    const char* text;
    bool atLoad;
  } cases[] = {
      {"analysis", "Kinematics.MaxIteration = 0;", "MaxIteration must be positive integer", true},
      {"solver settings", "VynOprSetNLEqSolverNewton N = { MaxIteration = 0; };",
       "MaxIteration must be positive integer", true},
      {"empty primary solver",
       "VynOprSetKinematics K = {}; Kinematics.SolverType = KinSolSettingNotUsed; Kinematics.Solver = "
       "&Main.Study.K;",
       "Solver must refer to nonlinear equation solver settings", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant v;
    v.kinematics = c.study;
    const std::string header = LoadVariant(v);
    if (c.atLoad) {
      EXPECT_NE((header + output_).find(c.text), std::string::npos) << header << output_;
      continue;
    }
    ASSERT_EQ(header, "") << output_;
    const std::string thrown = Run("Study.Kinematics");
    EXPECT_NE(thrown.find(c.text), std::string::npos) << thrown << output_;
  }
}

TEST_F(KinStudyTest, ReplayPlaysTheLastRunAndRefusesAnOlderState) {
  Variant v;
  v.study = "VynMechOprKinAnl Other = { SolverType = KinSolOff; };";
  ASSERT_EQ(LoadVariant(v), "") << output_;
  VynMechOprKinAnl* kinematics = Operation("Study.Kinematics");
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  EXPECT_TRUE(kinematics->HasOutputData());
  EXPECT_EQ(kinematics->GetTimeStepCount(), 101);
  ASSERT_TRUE(kinematics->IsTimeStepReady(30));
  ASSERT_TRUE(kinematics->LoadTimeStep(30));
  EXPECT_NEAR(Number("Model.JD.Pos"), kReference[30][1], 1e-9);

  ASSERT_EQ(Run("Study.Other"), "") << output_;
  EXPECT_FALSE(kinematics->IsTimeStepReady(30));
  EXPECT_FALSE(kinematics->LoadTimeStep(30));
  EXPECT_TRUE(Operation("Study.Other")->IsTimeStepReady(30));
}

}  // namespace

namespace {

TEST_F(KinStudyTest, SolverOptionsShareTheirSolverSettings) {
  ASSERT_EQ(LoadVariant({}), "") << output_;
  VynKinAnlSolverOptions* options = Operation("Study.Kinematics")->GetSolverOptions();
  auto kinematics = [&](const char* name) {
    return static_cast<VynOprSetKinematics*>(options->FindMemberByName(ACollectedStr(name)));
  };
  auto fallback = [](VynOprSetKinematics* k, int i) { return k->GetFallBackSolverMember()->GetData()->At(i).object; };
  VynOprSetKinematics* det1 = kinematics("KinSolDet1");
  const struct {
    const char* name;
    int type;
  } rows[] = {{"KinSolDet1", 0}, {"KinSolDet2", 1}, {"KinSolOverDet1", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VynOprSetKinematics* k = kinematics(row.name);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetType(), row.type);
    EXPECT_EQ(k->GetSolver(), options->FindMemberByName(ACollectedStr("Newton1")));
    ASSERT_EQ(k->GetFallBackSolverMember()->GetData()->GetNumberOfElements(), 2);
    EXPECT_EQ(fallback(k, 0), fallback(det1, 0));
    EXPECT_EQ(fallback(k, 1), fallback(det1, 1));
  }
  EXPECT_EQ(AsNLEqSolver(fallback(det1, 0))->GetType(), 1);  // NEWTON_GSS
  VynOprSetNLEqSolverCont* continuation = AsNLEqSolverCont(fallback(det1, 1));
  ASSERT_NE(continuation, nullptr);
  EXPECT_EQ(continuation->GetType(), 2);  // CONTINUATION1
  EXPECT_EQ(continuation->GetNomAngle(), 0.08726646259971647);
  EXPECT_EQ(AsNLEqSolverNewton(continuation), nullptr);
  EXPECT_EQ(AsNLEqSolverCont(nullptr), nullptr);
  EXPECT_EQ(det1->GetSolver()->GetType(), 0);  // NEWTON_RELAX
  EXPECT_EQ(det1->GetSolver()->GetMaxIteration(), 2000);
  // The system settings are mechanical settings; only the equation solvers'
  // are a solver's settings.
  EXPECT_TRUE(det1->IsKindOf(VynOprSetMechSolver::RuntimeClass()));
  EXPECT_TRUE(det1->IsKindOf(VynOprSet::RuntimeClass()));
  EXPECT_FALSE(det1->IsKindOf(VynOprSetSolver::RuntimeClass()));
  EXPECT_TRUE(det1->GetSolver()->IsKindOf(VynOprSetSolver::RuntimeClass()));
  EXPECT_TRUE(continuation->IsKindOf(VynOprSetSolver::RuntimeClass()));
}

// The run protocol: the title shows blanks for underscores, empty pre- and
// post-operations print nothing, and the load-time reset is left to the
// pre-operation's analysis when that one does it.
TEST_F(KinStudyTest, RunProtocolOfTheOperations) {
  Variant v;
  v.study = std::string(kInitialKinSolOff) + "VynMechOprKinAnl My_Run = { SolverType = KinSolOff; };";
  ASSERT_EQ(LoadVariant(v), "") << output_;
  ASSERT_EQ(Run("Study.My_Run"), "") << output_;
  EXPECT_NE(output_.find(" My Run (Operation: Main.Study.My_Run)"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("PreOperation"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("PostOperation"), std::string::npos) << output_;
  EXPECT_EQ(Count(output_, "...Load-time positions have been re-established."), 1) << output_;

  // Kinematics leaves the reset to InitialConditions, which does it first.
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  EXPECT_EQ(Count(output_, "...Load-time positions have been re-established."), 1) << output_;
  EXPECT_LT(output_.find("InitialConditions (Operation"), output_.find("...Load-time positions")) << output_;

  // Without the start guess InitialConditions does no reset: Kinematics does.
  v.study = "InitialConditions = { SolverType = KinSolOff; UseStartGuessOnOff = Off; };";
  ASSERT_EQ(LoadVariant(v), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  EXPECT_EQ(Count(output_, "...Load-time positions have been re-established."), 1) << output_;
  EXPECT_LT(output_.find("...Load-time positions"), output_.find("InitialConditions (Operation")) << output_;
}

}  // namespace

namespace {

// {theta, phi} of the constrained least-squares pose, from
// kin_study_markers_reference.py.
const double kMarkersPose[] = {
#include "KinStudyMarkersReference.inc"
};

TEST_F(KinStudyTest, OverDeterminateSolverGivesTheConstrainedLeastSquaresPose) {
  ASSERT_EQ(Load("kinstudy/fourbar_markers.vyn"), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  EXPECT_NEAR(Number("Model.JA.Pos"), kMarkersPose[0], 1e-9);
  EXPECT_NEAR(Number("Model.JD.Pos"), kMarkersPose[1], 1e-9);
}

}  // namespace

namespace {

// An operation that keeps the study's time each time the study gives it the
// per-step output hook.
class HookCountingOperation : public VynOperation {
 public:
  HookCountingOperation(VynMechStudyBase* study, const char* name)
      : VynOperation(
            study, ACollectedStr(name),
            AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal)),
        study_(study) {
    SetRuntimeClass(VynOperation::RuntimeClass());
  }
  void UpdateStepOutput() override { heard.push_back(study_->GetTime()->GetData()->GetDoubleData()[0]); }

  std::vector<double> heard;

 private:
  VynMechStudyBase* study_;
};

TEST_F(KinStudyTest, AnOperationAddedToALoadedStudyHearsEveryLaterOutputStep) {
  Variant v;
  v.study = kInitialKinSolOff;
  ASSERT_EQ(LoadVariant(v), "") << output_;
  VynMechStudyBase* study = Study();
  auto* counter = new HookCountingOperation(study, "Counter");
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  // The initial conditions' single step at tStart, then each of the 101 steps
  // of the analysis at its own time.
  ASSERT_EQ(counter->heard.size(), 102u);
  EXPECT_EQ(counter->heard[0], 0.0);
  for (size_t i = 0; i < 101; ++i) EXPECT_EQ(counter->heard[i + 1], study->GetTimes()[i]) << i;
  EXPECT_EQ(counter->heard[101], 1.0);

  // A second one added later hears from then on; the first goes on hearing.
  auto* late = new HookCountingOperation(study, "Late");
  ASSERT_EQ(Run("Study.InitialConditions"), "") << output_;
  EXPECT_EQ(counter->heard.size(), 103u);
  EXPECT_EQ(late->heard.size(), 1u);
}

// A sub-process answers for its first member only: a first member that is no
// mechanical operation leaves the reset to the operation that owns it, even
// when a later member would do it.
TEST_F(KinStudyTest, SubProcessAnswersForItsFirstMemberOnly) {
  const struct {
    const char* name;
    const char* preOperation;
    bool leftToPreOperation;
  } cases[] = {
      {"mechanical operation first",
       "VynMechOprKinAnl &Then = Main.Study.InitialConditions; VynOperationDummy Last = {};", true},
      {"another operation first",
       "VynOperationDummy First = {}; VynMechOprKinAnl &Then = Main.Study.InitialConditions;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant v;
    v.study = std::string(kInitialKinSolOff) + "VynMechOprKinAnl My_Run = { SolverType = KinSolOff; PreOperation = { " +
              c.preOperation + " }; };";
    ASSERT_EQ(LoadVariant(v), "") << output_;
    VynMechOprSubProcess* pre = Operation("Study.My_Run")->GetPreOperation();
    EXPECT_EQ(pre->NeedsLoadTimeReset(), c.leftToPreOperation);
    EXPECT_EQ(pre->NeedsDesignUpdate(), c.leftToPreOperation);
    ASSERT_EQ(Run("Study.My_Run"), "") << output_;
    const size_t reset = output_.find("...Load-time positions have been re-established.");
    const size_t initial = output_.find("InitialConditions (Operation");
    ASSERT_NE(initial, std::string::npos) << output_;
    // The initial conditions reset for themselves either way; My_Run does it
    // too, before its pre-operation, only when the sub-process leaves it.
    EXPECT_EQ(Count(output_, "...Load-time positions have been re-established."), c.leftToPreOperation ? 1 : 2)
        << output_;
    EXPECT_EQ(reset < initial, !c.leftToPreOperation) << output_;
    EXPECT_EQ(Count(output_, "Design variables have been updated."), c.leftToPreOperation ? 1 : 2) << output_;
  }
}

// PARDISO_OnOff = 0 hands the solves to the other sparse back end: the
// solvers are told so, and the results are those of the default.
TEST_F(KinStudyTest, PardisoOffTakesTheOtherLinearSolverWithTheSameResults) {
  auto setPardiso = [](int32_t value) {
    VynObject* object = GetGlobalRoot()->FindObject("System.Lib.MKL.PARDISO_OnOff");
    ASSERT_TRUE(object != nullptr && object->IsKindOf(VynIntVar::RuntimeClass()));
    static_cast<VynIntVar*>(object)->GetData()->GetIntData()[0] = value;
  };
  for (const int32_t pardiso : {1, 0}) {
    SCOPED_TRACE(pardiso);
    Variant v;
    v.kinematics = "Kinematics = { KinematicTol = 1e-12; SolverType = KinSolSettingNotUsed; };";
    ASSERT_EQ(LoadVariant(v), "") << output_;
    setPardiso(pardiso);
    ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
    AMech::CKinematicSolver* solver = Operation("Study.Kinematics")->GetPositionSolver();
    ASSERT_NE(solver, nullptr);
    ASSERT_NE(solver->GetPrimarySolver(), nullptr);
    // Nonlinear equation solvers: 0 PARDISO, 1 the other back end.
    EXPECT_EQ(solver->GetPrimarySolver()->GetLinearSolver(), pardiso == 0 ? 1 : 0);
    for (const int step : {0, 100}) {
      SCOPED_TRACE(step);
      // The replay brings back each recorded step.
      ASSERT_TRUE(Operation("Study.Kinematics")->LoadTimeStep(step));
      EXPECT_NEAR(Number("Model.JD.Pos"), kReference[step][1], 1e-9);
      EXPECT_NEAR(Number("Model.JD.Vel"), kReference[step][2], 1e-9);
      EXPECT_NEAR(Number("Model.JD.Acc"), kReference[step][3], 1e-9);
    }

    // The over-determinate solver's KKT solves: 1 PARDISO, 0 the other.
    ASSERT_EQ(Load("kinstudy/fourbar_markers.vyn"), "") << output_;
    setPardiso(pardiso);
    ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
    auto* optimizing =
        dynamic_cast<AMech::CKinSolver_Optimization_NewtonRaphson*>(Operation("Study.Kinematics")->GetPositionSolver());
    ASSERT_NE(optimizing, nullptr);
    EXPECT_EQ(optimizing->GetLinearSolverType(), pardiso);
    EXPECT_NEAR(Number("Model.JA.Pos"), kMarkersPose[0], 1e-9);
    EXPECT_NEAR(Number("Model.JD.Pos"), kMarkersPose[1], 1e-9);
  }
}

}  // namespace

namespace {

// A chain of unit links along x, each hung from the one before by a
// revolute joint about z, every joint driven at theta = 0.001 + 0.002 t: at
// t = 1 link k points at phi_k = (k + 1) theta, its centre at
// r_k = sum_(j<k) u_j + u_k / 2 with u_j = (cos phi_j, sin phi_j).
std::string Chain(int links) {
  std::string text =
      "Main = {\n  VynFolder Model = {\n    VynFixedRefFrame Ground = { VynRefNode A = { sRel = {0.0, 0.0, 0.0}; }; "
      "};\n";
  for (int k = 0; k < links; ++k)
    text += "    VynSeg S" + std::to_string(k) + " = { Mass = 1.0; Jii = {0.01, 0.1, 0.1}; r0 = {" +
            std::to_string(k + 0.5) +
            ", 0.0, 0.0}; VynRefNode P = { sRel = {-0.5, 0.0, 0.0}; }; VynRefNode D = { sRel = {0.5, 0.0, 0.0}; "
            "}; };\n";
  for (int k = 0; k < links; ++k) {
    const std::string joint = "J" + std::to_string(k);
    const std::string parent = k == 0 ? "Main.Model.Ground.A" : "Main.Model.S" + std::to_string(k - 1) + ".D";
    text += "    VynRevoluteJoint " + joint + " = { VynRefFrame &F0 = " + parent + "; VynRefFrame &F1 = Main.Model.S" +
            std::to_string(k) + ".P; Axis = z; };\n";
    text += "    VynKinEqSimpleDriver R" + std::to_string(k) + " = { VynKinMeasure &Angle = Main.Model." + joint +
            "; DriverPos = {0.001}; DriverVel = {0.002}; };\n";
  }
  return text +
         "  };\n  VynKinStudy Study = { VynFolder &Model = Main.Model; nStep = 2; Kinematics = { KinematicTol = 1e-12; "
         "}; };\n};\n";
}

// The determinate solver on a model of 2,100 coordinates: the study hands
// its Jacobians over by rows and no block near the size of a dense one
// (35 MB here) is ever asked for, while positions, velocities and
// accelerations meet the closed form.
TEST_F(KinStudyTest, LongChainIsSolvedWithoutADenseSystem) {
  const int links = 300;
  ASSERT_EQ(LoadText(Chain(links)), "") << output_;
  std::string thrown;
  size_t largest = 0;
  {
    osmira::test::LargestAllocation probe;
    thrown = Run("Study.Kinematics");
    largest = probe.Bytes();
  }
  ASSERT_EQ(thrown, "") << output_;
  auto* solver = dynamic_cast<AMech::CKinSolver_NewtonRaphson*>(Operation("Study.Kinematics")->GetPositionSolver());
  ASSERT_NE(solver, nullptr);
  EXPECT_GT(solver->GetNumSparseFactorizations(), 0);

  VynMechStudyBase* study = Study();
  std::vector<double> q(7 * links), v(6 * links), a(6 * links);
  study->GetAllPosCoords(q.data());
  study->GetAllVelCoords(v.data());
  study->GetAllAccCoords(a.data());
  const double theta = 0.003, w = 0.002;
  double r[2] = {0.0, 0.0}, rd[2] = {0.0, 0.0}, rdd[2] = {0.0, 0.0};  // sums over the links before
  for (int k = 0; k < links; ++k) {
    const double phi = (k + 1) * theta, rate = (k + 1) * w;
    const double u[2] = {std::cos(phi), std::sin(phi)}, up[2] = {-u[1], u[0]};
    if (k % 37 == 0 || k == links - 1) {
      SCOPED_TRACE("link " + std::to_string(k));
      for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(q[7 * k + c], r[c] + 0.5 * u[c], 1e-9);
        EXPECT_NEAR(v[6 * k + c], rd[c] + 0.5 * rate * up[c], 1e-9);
        EXPECT_NEAR(a[6 * k + c], rdd[c] - 0.5 * rate * rate * u[c], 1e-9);
      }
      EXPECT_NEAR(v[6 * k + 5], rate, 1e-9);
    }
    for (int c = 0; c < 2; ++c) {
      r[c] += u[c];
      rd[c] += rate * up[c];
      rdd[c] -= rate * rate * u[c];
    }
  }
  if (osmira::test::LargestAllocation::Available()) {
    EXPECT_LT(largest, 2u << 20) << largest;
  }
}

}  // namespace
