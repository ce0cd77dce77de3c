// The kinematic optimisation study on the four-bar with two soft markers
// (opt/kin_*.vyn): the checks of its Analysis and objective at load, and
// a run of the identification over the kinematic analysis's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynModelLib/OptKinStudy.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using OptKinStudyTest = mechstudytest::MechStudyTest;

TEST_F(OptKinStudyTest, AnalysisMustBeOneKinematicAnalysisAndKinObjectiveTheOnlyObjective) {
  // Each text is searched for inside the header returned by Load, so the message may have more
  // text around it.
  const std::pair<const char*, const char*> cases[] = {
      {"opt/kin_two.vyn",
       "In this optimization study, the Analysis operation-sequence is only allowed to include exactly one "
       "kinematic analysis"},
      {"opt/kin_none.vyn",
       "In this optimization study, the Analysis operation-sequence is only allowed to include exactly one "
       "kinematic analysis"},
      {"opt/kin_invdyn.vyn", "The Analysis operation does not include a reference to a kinematic analysis operation"},
      {"opt/kin_objective.vyn", "Multiple objectives have been specified, only one is allowed."},
  };
  for (const auto& [model, text] : cases) {
    SCOPED_TRACE(model);
    EXPECT_NE(Load(model).find(text), std::string::npos) << output_;
  }
  // The same fixture loads the valid model after four refused ones, so a failed load must leave
  // nothing behind that disturbs the next.
  ASSERT_EQ(Load("opt/kin_ok.vyn"), "") << output_;
  auto* study = dynamic_cast<VynOptKinStudy*>(Main().FindObject("Ident"));
  ASSERT_NE(study, nullptr);
  // Both checks compare addresses: the study must refer to the very objects of the model and not
  // to equal ones.
  EXPECT_EQ(study->GetObjective(), study->GetKinObjective());
  EXPECT_EQ(study->GetKinematicAnalysis(), Main().FindObject("Study.Kinematics"));
}

TEST_F(OptKinStudyTest, IdentificationRunsOverTheAnalysisStepsUntilTheKKTConditionsHold) {
  ASSERT_EQ(Load("opt/kin_ok.vyn"), "") << output_;
  auto* operation = dynamic_cast<VynOptKinStudyOpr*>(Main().FindObject("Ident.ParameterOptimization"));
  ASSERT_NE(operation, nullptr);
  std::string header;
  // The thrown header is taken inside the log capture and carried out by reference, so both the
  // error and the printed log remain for the checks. An empty header means that Execute did not
  // throw.
  output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
  ASSERT_EQ(header, "") << output_;
  EXPECT_NE(output_.find("Optimization converged"), std::string::npos) << output_;
  EXPECT_LT(operation->GetMaxKKTError(), 1e-6);
}

TEST_F(OptKinStudyTest, NoIterationStepRunsTheKinematicAnalysisOnly) {
  ASSERT_EQ(Load("opt/kin_zero.vyn"), "") << output_;
  // The study is kept as well as its operation, because the steps solved and the recorded output
  // are read from it after the run.
  auto* study = dynamic_cast<VynOptKinStudy*>(Main().FindObject("Ident"));
  ASSERT_NE(study, nullptr);
  auto* operation = dynamic_cast<VynOptKinStudyOpr*>(study->FindObject("ParameterOptimization"));
  ASSERT_NE(operation, nullptr);
  std::string header;
  output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
  ASSERT_EQ(header, "") << output_;
  // Both steps of the analysis were solved and kept; nothing was iterated.
  EXPECT_EQ(study->GetKinematicAnalysis()->GetStepPositions().size(), 2u * 7u * 3u);
  EXPECT_EQ(output_.find("Optimization converged"), std::string::npos) << output_;
  // No row was recorded for step 0, although the operation ended without an error.
  EXPECT_FALSE(study->GetOutput()->IsStepOfCurrentState(0));
  // The design variable keeps its starting value when nothing is iterated.
  EXPECT_EQ(Number("Model.CouplerLength"), 3.0);
}

TEST_F(OptKinStudyTest, CouplerLengthIsRecoveredFromMarkersOfTheTrueMechanism) {
  // opt_kin_references.py placed the markers for a coupler 3.2 long.
  ASSERT_EQ(Load("opt/kin_recover.vyn"), "") << output_;
  auto* operation = dynamic_cast<VynOptKinStudyOpr*>(Main().FindObject("Ident.ParameterOptimization"));
  ASSERT_NE(operation, nullptr);
  std::string header;
  output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
  ASSERT_EQ(header, "") << output_;
  // The result must reach the model's own variable as well as the design variable that drives it,
  // so both are read.
  EXPECT_NEAR(Number("Model.CouplerLength"), 3.2, 1e-6);
  EXPECT_NEAR(Number("Ident.Length.Val"), 3.2, 1e-6);
  // The bound is read from the loaded model, so this check follows the fixture's tolerance if that
  // is changed.
  EXPECT_LT(operation->GetMaxKKTError(), Number("Ident.ParameterOptimization.ConvergenceTol"));
  // Exact data: the residual vanishes at the solution.
  EXPECT_NEAR(operation->GetObjectiveFunctionValue(), 0.0, 1e-12);
  // Exact equality is meant: the measure left in the model has to come from the same evaluation as
  // the value the operation reports.
  EXPECT_EQ(Number("Ident.KinObjective.Val"), operation->GetObjectiveFunctionValue());
  const VynValue* steps = AsVynValue(Main().FindObject("Ident.Output.Abscissa.IterationStep"));
  ASSERT_NE(steps, nullptr);
  // The recorded steps are numbered from zero.
  EXPECT_EQ(steps->GetData()->GetDoubleData()[0], 0.0);
}

}  // namespace
