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
    const std::string model = osmira::test::ReadFile(std::string(OSMIRA_MODELLIB_TEST_DIR) + "/models/fdk/" + file);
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

  /// The recorded rows of an output function.
  std::vector<std::vector<double>> Series(const char* path) {
    auto* function = dynamic_cast<VynOutputFun*>(Main().FindObject(path));
    EXPECT_NE(function, nullptr) << path;
    if (function == nullptr) return {};
    VynValue* series = function->EvaluateCall(nullptr, {});
    const std::vector<int32_t> extents = series->GetData()->GetDimensions()->GetExtents();
    const double* data = series->GetData()->GetDoubleData();
    std::vector<std::vector<double>> rows(static_cast<size_t>(extents[0]));
    const auto width = static_cast<size_t>(extents[1]);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].assign(data + i * width, data + (i + 1) * width);
    return rows;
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

}  // namespace
