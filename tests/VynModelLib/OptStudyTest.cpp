// The optimisation study in loaded models: every solver on Rosenbrock's
// function and a constrained problem against SciPy's optima
// (opt_references.py), the settings checks, the recorded rows and the run's
// failure path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/OptStudy.h"
#include "VynScript/ObjectMessages.h"
#include "tests/VynModelLib/support/DesignStudyFixture.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace {

struct AOptimum {
  const char* name;
  // One entry per design variable: the tests read two for "rosenbrock" and four for "hs071".
  std::vector<double> x;
  double objective;
};
const AOptimum kOptima[] = {
#include "tests/VynModelLib/OptStudyReferences.inc"
};

// The names are compared by content. An unknown name throws, which fails the test with that name
// in the message. The returned reference points into the static table, so callers may hold on to
// it.
const AOptimum& Optimum(const std::string& name) {
  for (const AOptimum& optimum : kOptima)
    if (name == optimum.name) return optimum;
  throw std::runtime_error("no reference " + name);
}

using designtest::Count;

class OptStudyTest : public designtest::DesignRunTest {
 protected:
  OptStudyTest() : DesignRunTest("osmira_opt_") {}
  // GoogleTest calls this once for each suite, and OptStudyRosenbrock inherits it. In a process
  // that runs both suites the whole sequence runs twice, so every call in it must bear repeating.
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
    // A fixed seed makes the Complex solver draw the same numbers in each run, which its tight
    // tolerances rely on to give a repeatable result.
    VynOptStudyOpr::SetComplexSeed(20261215u);
  }
};

// ---- Solvers against SciPy ----

struct ASolverCase {
  const char* model;
  // xTol applies to each design variable and fTol to the objective. The Complex row is held to
  // 2e-5 and 1e-9, far closer than the 1e-2 and 2e-5 of the two feasible-direction rows.
  double xTol;
  double fTol;
};

class OptStudyRosenbrock : public OptStudyTest, public testing::WithParamInterface<ASolverCase> {};

TEST_P(OptStudyRosenbrock, ReachesTheScipyOptimum) {
  const ASolverCase& c = GetParam();
  ASSERT_EQ(Load(std::string("opt/") + c.model + ".vyn"), "") << output_;
  ASSERT_EQ(Run("Opt.Optimization"), "") << printed_;
  // The run has to end by convergence. Reaching the iteration limit also returns an empty header,
  // so the printed text must tell the two endings apart.
  EXPECT_EQ(Count(printed_, "Optimization converged"), 1) << printed_;
  EXPECT_EQ(Count(printed_, "Maximum number of iterations exceeded"), 0) << printed_;
  const AOptimum& reference = Optimum("rosenbrock");
  EXPECT_NEAR(Number("X"), reference.x[0], c.xTol);
  EXPECT_NEAR(Number("Y"), reference.x[1], c.xTol);
  EXPECT_NEAR(Number("Opt.F.Val"), reference.objective, c.fTol);
  const std::vector<double> steps = Data("Opt.Output.Abscissa.IterationStep");
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0], 0.0);
  EXPECT_EQ(steps[1], 1.0);
}

// The last argument names each test after its model, as in
// Solvers/OptStudyRosenbrock.ReachesTheScipyOptimum/rosen_fd1. GoogleTest wants these names unique
// and made of letters, digits and underscores, so model names in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(Solvers, OptStudyRosenbrock,
                         testing::Values(ASolverCase{"rosen_fd1", 1e-2, 2e-5}, ASolverCase{"rosen_fd2", 1e-2, 2e-5},
                                         ASolverCase{"rosen_complex", 2e-5, 1e-9}),
                         [](const testing::TestParamInfo<ASolverCase>& info) { return info.param.model; });

}  // namespace

namespace {

TEST_F(OptStudyTest, ConstrainedProblemReachesTheScipyOptimumWithBothFeasibleDirectionVariants) {
  const AOptimum& reference = Optimum("hs071");
  for (const char* model : {"opt/hs071_fd1.vyn", "opt/hs071_fd2.vyn"}) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Load(model), "") << output_;
    ASSERT_EQ(Run("Opt.Optimization"), "") << printed_;
    const std::vector<double> x = Data("X");
    // The expected point has four coordinates, and the index is printed with a failure to show
    // which of them is off.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(x[i], reference.x[i], 1e-2) << i;
    // A first-order method: it stops a few digits short of SLSQP.
    EXPECT_NEAR(Number("Opt.F.Val"), reference.objective, 1e-3 * reference.objective);
    // The solver saw the product's margin negated, and the data shows it so.
    EXPECT_GT(Number("Opt.Product.Val"), -1e-6);
    // The entries follow the order of the measures, Squares before Product, and the product
    // appears with its sign turned: a margin of 0.5 would be listed as -0.5. Exact equality
    // requires the measures and the solver data to describe the same final design.
    EXPECT_EQ(Data("Opt.Optimization.SolverData.Constraints"),
              (std::vector<double>{Number("Opt.Squares.Val"), -Number("Opt.Product.Val")}));
    EXPECT_EQ(Data("Opt.Optimization.SolverData.Objective"), (std::vector<double>{Number("Opt.F.Val")}));
    // The solver data must hold the design that was left in the model, not a trial point evaluated
    // along the way.
    EXPECT_EQ(Data("Opt.Optimization.SolverData.DesVars"), x);
  }
}

}  // namespace

namespace {

// ---- Settings checks ----

TEST_F(OptStudyTest, SettingsThatDoNotFitTheProblemStopTheLoad) {
  // Each model is refused while loading, so no operation is run here; the text only has to occur
  // somewhere in the returned header.
  const std::pair<const char*, const char*> cases[] = {
      {"opt/set_tolarr_length.vyn", "There must be one element for each design variable in the problem."},
      {"opt/set_activation_length.vyn",
       "There must be one element for each constraint in the problem, including the design variable box "
       "constraints."},
      {"opt/set_complex_box.vyn", "The size of the box must be specified when the Complex solver is used"},
      {"opt/set_complex_zero.vyn", "The population size must be greater than zero"},
      {"opt/set_complex_small.vyn",
       "The population size must be at least one larger than the number of design variables"},
      {"opt/set_failed_penalty.vyn", "The penalty must be greater than or equal to zero"},
      {"opt/set_no_objective.vyn", "Objective function is missing."},
      {"opt/set_two_objectives.vyn", "Multiple objectives have been specified, only one is allowed."},
  };
  for (const auto& [model, text] : cases) {
    SCOPED_TRACE(model);
    EXPECT_NE(Load(model).find(text), std::string::npos) << output_;
  }
}

// Counts that size the output or the solver are refused at the load, with
// the member named, before anything is sized by them.
TEST_F(OptStudyTest, CountsOutOfRangeStopTheLoadByName) {
  // The second entry of a pair is the name of the member that must appear in the header next to
  // the general "is out of range" text.
  const std::pair<const char*, const char*> cases[] = {
      {"opt/set_negative_steps.vyn", "MaxIterationStep"},
      {"opt/kin_negative.vyn", "MaxIterationStep"},
      {"opt/set_complex_repeat.vyn", "ComplexMaxNumRepeat"},
      {"opt/set_complex_huge.vyn", "PopulationSize"},
  };
  for (const auto& [model, member] : cases) {
    SCOPED_TRACE(model);
    const std::string header = Load(model);
    EXPECT_NE(header.find("is out of range"), std::string::npos) << header << output_;
    EXPECT_NE(header.find(member), std::string::npos) << header;
  }
}

TEST_F(OptStudyTest, GivenArraysOverrideTheirScalarsWithANotice) {
  ASSERT_EQ(Load("opt/set_tolarr_override.vyn"), "") << output_;
  // The notice is tied to an array given in the model, and it appears once, not once per element.
  EXPECT_EQ(Count(output_, "Values in ConvergenceDesignTolArr overrides ConvergenceDesignTol."), 1) << output_;
  // The activation tolerance was left to its default: no notice.
  EXPECT_EQ(Count(output_, "overrides ConstraintActivationTol."), 0) << output_;
  // The array's own values survive, and they differ per element, so a scalar spread over the array
  // would be noticed.
  EXPECT_EQ(Data("Opt.Optimization.ConvergenceDesignTolArr"), (std::vector<double>{1e-3, 2e-3}));
  EXPECT_EQ(Data("Opt.Optimization.NumSensitivityPerturbationArr"), (std::vector<double>{1e-6, 2e-6}));
  // Arrays left out take their scalar for every element.
  EXPECT_EQ(Data("Opt.Optimization.PopulationBoxSizeArr"), (std::vector<double>{1.0, 1.0}));
  ASSERT_EQ(Load("opt/set_one_step.vyn"), "") << output_;
  // There is one element for each constraint, box constraints included. The solver data below
  // lists two constraints, which leaves four of the six elements for the box.
  EXPECT_EQ(Data("Opt.Optimization.ConstraintActivationTolArr"), std::vector<double>(6, 1e-4));
  EXPECT_EQ(Data("Opt.Optimization.SolverData.Constraints").size(), 2u);
}

// The load accepts this model, and the refusal comes only when the operation runs. Run returns the
// error's header, which is why the text is searched in its result.
TEST_F(OptStudyTest, SimpleSearchRefusesAConstrainedProblemAtTheRun) {
  ASSERT_EQ(Load("opt/set_simple_constrained.vyn"), "") << output_;
  EXPECT_NE(Run("Opt.Optimization")
                .find("The Simple Search Optimizer does not work for constrained problems like the current problem."),
            std::string::npos)
      << printed_;
}

TEST_F(OptStudyTest, OneIterationStepRecordsStepZeroAndWarns) {
  ASSERT_EQ(Load("opt/set_one_step.vyn"), "") << output_;
  // Reaching the iteration limit is a warning and not an error, so the header stays empty while
  // the text is printed.
  ASSERT_EQ(Run("Opt.Optimization"), "") << printed_;
  EXPECT_EQ(Count(printed_, "Maximum number of iterations exceeded, optimization did not converge properly"), 1)
      << printed_;
  // Comparing whole vectors checks the number of rows too: a limit of one step still records
  // exactly one row, numbered zero. The columns below must each hold the matching single value.
  EXPECT_EQ(Data("Opt.Output.Abscissa.IterationStep"), (std::vector<double>{0.0}));
  EXPECT_EQ(Data("Opt.Output.F.Val"), (std::vector<double>{0.125}));
  EXPECT_EQ(Data("Opt.Output.Shown.Val"), (std::vector<double>{0.25}));
  EXPECT_EQ(Data("Opt.Output.DA.Val"), (std::vector<double>{0.5}));
}

TEST_F(OptStudyTest, SimpleSearchKeepsTheDesignAndRecordsEveryStep) {
  ASSERT_EQ(Load("opt/rosen_simple.vyn"), "") << output_;
  ASSERT_EQ(Run("Opt.Optimization"), "") << printed_;
  EXPECT_EQ(Count(printed_, "Maximum number of iterations exceeded"), 1) << printed_;
  // Every step leaves a row even though the design never moves, so the output grows with the
  // iteration limit and not with progress.
  EXPECT_EQ(Data("Opt.Output.Abscissa.IterationStep").size(), 3000u);
  // The design still stands at (-1.2, 1), the usual starting point for Rosenbrock's function.
  EXPECT_EQ(Number("X"), -1.2);
  EXPECT_EQ(Number("Y"), 1.0);
}

TEST_F(OptStudyTest, PenaltyExponentOutsideTheIntegerRangeStopsTheRun) {
  // The exponent is accepted at load; its conversion to an integer fails only when the operation
  // runs.
  ASSERT_EQ(Load("opt/set_exponent.vyn"), "") << output_;
  auto* operation = Find<VynOperation>("Opt.Optimization");
  // Execute is called directly instead of through Run, because Run reports an error as text and
  // the type of the exception matters here. The exception has to pass through CaptureOutput to be
  // seen.
  EXPECT_THROW(loadtest::CaptureOutput([&] { operation->Execute(nullptr); }), std::bad_cast);
}

}  // namespace

namespace {

// ---- A failed iteration ----

TEST_F(OptStudyTest, FailedIterationLeavesCompleteTablesAndAClosedLog) {
  const std::string log = Scratch("opt.log");
  const std::string xml = Scratch("opt.xml");
  // A flat objective gives the feasible-direction solver no direction.
  const std::string model = "Main = {\n  VynVar A = DesignVar(0.5);\n  VynOptStudy Opt = {\n    LogFile = \"" + log +
                            "\";\n    VynDesVar DA = { Val = Main.A; Min = 0.0; Max = 1.0; };\n"
                            "    VynDesMeasure F = { Val = 2.0 + 0.0 * Main.A; Type = ObjectiveFun; };\n"
                            "    VynOutputFile Table = { FileName = \"" +
                            xml + "\"; Format = 1; Values = {&Main.Opt.F.Val}; };\n  };\n};\n";
  const std::string path = Scratch("flat.vyn");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(path) << model;
  // Load resolves names against the model folder, so the scratch file's path is rewritten relative
  // to that folder.
  ASSERT_EQ(Load(std::filesystem::relative(path, loadtest::ModelFolder()).string()), "") << output_;
  // The objective is 2.0 + 0.0 * A, which is 2 for every A, so the run must end in an error
  // instead of returning an empty header.
  const std::string header = Run("Opt.Optimization");
  EXPECT_NE(header.find("Optimization failed :  zero step length"), std::string::npos) << header;
  auto* study = Find<VynOptStudy>("Opt");
  // The stream object outlives the failed run, but its file must be closed. The null check comes
  // first because the next line uses the pointer.
  ASSERT_NE(study->GetLogStream(), nullptr);
  EXPECT_FALSE(study->GetLogStream()->is_open());
  std::stringstream logText, xmlText;
  // The files are read back while the study still exists, so this sees only what the failed run
  // has already flushed to disk.
  logText << std::ifstream(log).rdbuf();
  xmlText << std::ifstream(xml).rdbuf();
  EXPECT_NE(logText.str().find("Optimization started (Operation: Main.Opt.Optimization)"), std::string::npos)
      << logText.str();
  // The closing tag shows that the table was finished on the failure path and not cut off after
  // its last row.
  EXPECT_NE(xmlText.str().find("</table>"), std::string::npos) << xmlText.str();
  // The stricter check runs only where xmllint is installed. With --noout it prints no document
  // and returns 0 when the file is well formed.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout " + xml).c_str()), 0) << xmlText.str();
  }
  // The next run appends to the log it reopens.
  Run("Opt.Optimization");
  std::stringstream again;
  again << std::ifstream(log).rdbuf();
  // Two entries prove that the log was appended to; a log truncated on opening would hold just
  // one.
  EXPECT_EQ(Count(again.str(), "Optimization started"), 2) << again.str();
}

}  // namespace

namespace {

TEST_F(OptStudyTest, ComplexSolverDataHoldsTheWholePopulation) {
  ASSERT_EQ(Load("opt/rosen_complex.vyn"), "") << output_;
  ASSERT_EQ(Run("Opt.Optimization"), "") << printed_;
  const std::vector<double> objective = Data("Opt.Optimization.SolverData.Objective");
  const std::vector<double> designs = Data("Opt.Optimization.SolverData.DesVars");
  // Six points with two design variables each make twelve stored coordinates.
  ASSERT_EQ(objective.size(), 6u);
  ASSERT_EQ(designs.size(), 12u);
  // Rosenbrock's problem has no constraint measures, so this table stays empty instead of holding
  // zeros.
  EXPECT_TRUE(Data("Opt.Optimization.SolverData.Constraints").empty());
  // Column j of DesVars is point j; Rosenbrock's value there is its entry of
  // Objective (no bound is left, so no penalty is added).
  for (size_t j = 0; j < 6; ++j) {
    // The designs are stored one variable after the other: all six x values, then all six y
    // values. Point 2 therefore has its x at index 2 and its y at index 8.
    const double x = designs[j], y = designs[6 + j];
    // The tolerance can be this small because the value is worked out again from the stored
    // coordinates. An objective kept from an older position of the point would miss it.
    EXPECT_NEAR(objective[j], 100.0 * (y - x * x) * (y - x * x) + (1.0 - x) * (1.0 - x), 1e-12) << j;
  }
}

}  // namespace
