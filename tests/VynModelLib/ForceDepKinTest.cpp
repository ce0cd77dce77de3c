// Force-dependent kinematics in inverse dynamics: a slider held by a
// spring and a planar body on two coupled springs reach their equilibria by
// the Newton and the Complex solvers; the Newton edge cases and the Complex
// configuration in tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnOutputSearch.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

// {x, z} of the planar body's equilibrium, by fdk_references.py.
const double kPlanar[] = {
#include "ForceDepKinReferences.inc"
};

constexpr double kG = 9.81;
constexpr double kMass = 2.0;

class ForceDepKinTest : public MechStudyTest {
 protected:
  /// Loads a fixture with the macros defined before it; "" or the header.
  std::string LoadFixture(const char* file, const std::string& defines) {
    const std::string model =
        osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/fdk/" + file);
    return LoadText(defines + "\n" + model);
  }

  VynMechOprInvDynAnl* InverseDynamics() {
    return dynamic_cast<VynMechOprInvDynAnl*>(Main().FindObject("Study.InverseDynamics"));
  }

  /// Runs the inverse dynamics; "" or the header of the message it threw.
  std::string Run() {
    std::string header;
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { InverseDynamics()->Execute(nullptr); }); });
    return header;
  }

  size_t Count(const std::string& text) const {
    size_t count = 0;
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++count;
    return count;
  }
};

TEST_F(ForceDepKinTest, SpringSliderReachesItsEquilibriumByBothSolvers) {
  struct Case {
    const char* name;
    const char* defines;
  };
  const Case cases[] = {
      {"Newton", ""},
      {"Complex",
       "#define FDK SolverType = FDK_Solver_Complex; MaxIteration = 400; ComplexConvergenceObjectiveTol = 1e-6; "
       "ComplexRefinementConvergenceObjectiveTol = 1e-10; ComplexPopulationSize = 4;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadFixture("spring.vyn", c.defines), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    const auto rows = Series("Study.Height");
    ASSERT_EQ(rows.size(), 3u);
    const double k = 1000.0;
    for (const auto& row : rows) {
      EXPECT_NEAR(row[0], -kMass * kG / k, 1e-3 / k * 1.01);
      EXPECT_LT(row[1], 1e-3);
    }
  }
}

TEST_F(ForceDepKinTest, PlanarBodyOnCoupledSpringsMatchesTheIndependentEquilibrium) {
  struct Case {
    const char* name;
    const char* defines;
  };
  const Case cases[] = {
      {"Newton", "#define FDK ForceTol = 1e-6;"},
      {"Complex",
       "#define FDK SolverType = FDK_Solver_Complex; MaxIteration = 600; ForceTol = 1e-3; "
       "ComplexConvergenceObjectiveTol = 1e-8; ComplexRefinementConvergenceObjectiveTol = 1e-12; "
       "ComplexPopulationSize = 6;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadFixture("planar.vyn", c.defines), "") << output_;
    ASSERT_EQ(Run(), "") << output_;
    const auto rows = Series("Study.Position");
    ASSERT_EQ(rows.size(), 2u);
    // The stiffest direction is about 1100 N/m: a force error below the
    // tolerance puts each coordinate within tolerance / 500.
    const double tolerance = c.name[0] == 'N' ? 1e-6 : 1e-3;
    for (const auto& row : rows) {
      EXPECT_NEAR(row[0], kPlanar[0], tolerance / 500.0);
      EXPECT_NEAR(row[1], kPlanar[1], tolerance / 500.0);
      EXPECT_LT(row[2], tolerance);
    }
    EXPECT_EQ(output_.find("Failed to resolve"), std::string::npos) << output_;
  }
}

struct NewtonCase {
  const char* name;
  const char* defines;
  bool fails;
  double position, positionTol;  // of step 0
  double error, errorTol;        // of step 0; NaN: below ForceTol, or with a line above it
  const char* line;              // logged once per step (once when failing); null: nothing
};

// With the linear spring (K = 1000, X0 = 0) the slider starts at 0 with a
// residual of M g = 19.62 N; the equilibrium is -0.01962.
TEST_F(ForceDepKinTest, NewtonEdgeCases) {
  const double nan = std::nan("");
  const double atanRoot = 0.1 - std::tan(kMass * kG / 20.0) / 100.0;
  const NewtonCase cases[] = {
      {"converged at the first evaluation", "#define FDK ForceTol = 100.0;", false, 0.0, 1e-12, kMass * kG, 1e-9,
       nullptr},
      {"MaxIteration 1", "#define FDK MaxIteration = 1;", false, 0.0, 1e-12, kMass * kG, 1e-9,
       "Failed to resolve force-dependent kinematics. Too many iterations used (final force error = 1.962000E+01). "
       "Continue anyhow...\n"},
      {"no force in the direction", "#define K 0.0", true, nan, 0.0, nan, 0.0,
       "Force-dependent position analysis failed :  0  independent constraints and 1 unknowns\n"},
      // The raw correction is M g / K = 0.01: scaled by 0.1 to the limit.
      {"MaxNewtonStep limits the correction", "#define K 1962.0\n#define FDK MaxIteration = 2; LocalSearchOnOff = Off;",
       false, -0.001, 1e-9, kMass * kG * 0.9, 1e-6,
       "Failed to resolve force-dependent kinematics. Too many iterations used (final force error = "},
      {"forward differences", "#define FDK PerturbationSymmetricOnOff = Off;", false, -0.01962, 1e-6, nan, 0.0,
       nullptr},
      // The residual starts negative (-80 N): compared by sign with a
      // positive adaptive tolerance it would pass after the first step.
      {"adaptive tolerances", "#define X0 0.1\n#define FDK UseAdaptiveForceTolOnOff = On; MaxNewtonStep = 0.01;", false,
       0.1 - 0.01962, 1e-6, nan, 0.0, nullptr},
      // A saturating spring: the full Newton step from the flat side lands
      // on the other flat side with a larger residual, and is halved back.
      {"step halving",
       "#define X0 0.1\n#define FORCE -20.0*atan(100.0*(Main.Model.Slide.Pos[0] - X0))\n"
       "#define FDK LocalSearchOnOff = Off; MaxNewtonStep = 10.0;",
       false, atanRoot, 3e-6, nan, 0.0, nullptr},
      // A spring that jumps across its rest point: no position carries the
      // load within tolerance, and the line search ends in ever smaller steps.
      {"tiny line-search steps", "#define FORCE -20.0*atan(1.0e12*Main.Model.Slide.Pos[0])", false, 0.0, 1e-9, nan, 0.0,
       "Failed to resolve force-dependent kinematics. Too small steps for GSS search causes looping of Newton method"},
  };
  for (const NewtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadFixture("spring.vyn", c.defines), "") << output_;
    const std::string header = Run();
    EXPECT_EQ(header.empty(), !c.fails) << header << output_;
    if (c.fails) EXPECT_NE(header.find("time step 0"), std::string::npos) << header;
    if (c.line != nullptr) {
      EXPECT_EQ(Count(c.line), c.fails ? 1u : 3u) << output_;
    } else {
      EXPECT_EQ(output_.find("Failed to resolve"), std::string::npos) << output_;
      EXPECT_EQ(output_.find("position analysis failed"), std::string::npos) << output_;
    }
    const auto rows = Series("Study.Height");
    if (c.fails) continue;
    ASSERT_EQ(rows.size(), 3u);
    if (!std::isnan(c.position)) EXPECT_NEAR(rows[0][0], c.position, c.positionTol);
    if (!std::isnan(c.error)) {
      EXPECT_NEAR(rows[0][1], c.error, c.errorTol);
    } else if (c.line == nullptr) {
      for (const auto& row : rows) EXPECT_LT(row[1], 1e-3);
    } else {
      // The error the step ended with is recorded, not the tolerance.
      for (const auto& row : rows) EXPECT_GT(row[1], 1e-3);
    }
  }
}

TEST_F(ForceDepKinTest, ComplexPopulationSizeDefaultsToTwiceTheCoordinatesAndNeedsOneMore) {
  const std::string threeFree = "#define CTYPE ForceDep, ForceDep, ForceDep\n#define RTYPE Off, Off, Off\n";
  ASSERT_EQ(LoadFixture("planar.vyn", threeFree + "#define FDK SolverType = FDK_Solver_Complex; MaxIteration = 2;"), "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  auto* size = dynamic_cast<VynIntVar*>(Main().FindObject("Study.InverseDynamics.ForceDepKin.ComplexPopulationSize"));
  ASSERT_NE(size, nullptr);
  int value = 0;
  size->GetData()->GetInt(value, 0);
  EXPECT_EQ(value, 6);

  // With an output table, refused before the table opens.
  ASSERT_EQ(LoadFixture("planar.vyn", threeFree +
                                          "#define FDK SolverType = FDK_Solver_Complex; ComplexPopulationSize = 3;\n"
                                          "#define STUDY_EXTRA VynOutputFile Table = { FileName = \"fdk_refused.csv\"; "
                                          "Values = {&Main.Model.Lin.Pos}; };"),
            "")
      << output_;
  EXPECT_NE(Run().find("The Complex solver requires a least one more element in the population than the number of "
                       "design variables"),
            std::string::npos)
      << output_;
  EXPECT_TRUE(Study()->GetOutputFiles().empty());
}

// The first run stops at once near the start; the refinement, given a wide
// box, carries the slider to its equilibrium 0.0196 away, further than
// linearised kinematics is trusted for.
TEST_F(ForceDepKinTest, ComplexRefinementThatMovesFarIsWarnedAbout) {
  ASSERT_EQ(LoadFixture("spring.vyn",
                        "#define FDK SolverType = FDK_Solver_Complex; MaxIteration = 300; ComplexPopulationSize = 4; "
                        "ComplexPopulationBoxSize = 1e-6; ComplexConvergenceObjectiveTol = 1e6; "
                        "ComplexConvergenceDesignTol = 1.0; ComplexRefinementPopulationBoxSize = 0.05; "
                        "ComplexRefinementConvergenceObjectiveTol = 1e-10;"),
            "")
      << output_;
  ASSERT_EQ(Run(), "") << output_;
  EXPECT_GE(Count("Warning: FDK direction 0 corrected too much with an assumption of linear kinematics. Nonlinear and "
                  "linear difference of "),
            1u)
      << output_;
  const auto rows = Series("Study.Height");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[0][0], -kMass * kG / 1000.0, 1e-5);
}

}  // namespace
