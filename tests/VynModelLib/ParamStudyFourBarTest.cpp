// Parameter studies whose analysis is a kinematic study: the coupler length
// of the crank-rocker four-bar varied by a grid and by a table, with the
// kinematic error and the rocker angle of each design recorded. Rocker
// angles come from the loop-closure equation solved by SciPy
// (design_fourbar_references.py).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynStd/OperationBase.h"
#include "tests/VynModelLib/support/DesignStudyFixture.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

// {coupler length, rocker angle at t = 1}.
struct AReference {
  double length, rocker;
};
const AReference kReference[] = {
#include "DesignFourBarReferences.inc"
};

double RockerFor(double length) {
  for (const AReference& r : kReference)
    if (r.length == length) return r.rocker;
  ADD_FAILURE() << "no reference for the coupler length " << length;
  return NAN;
}

constexpr double kTol = 1e-12;  // the fixture's KinematicTol

class ParamStudyFourBarTest : public mechstudytest::MechStudyTest {
 protected:
  std::vector<double> Data(const char* path) { return designtest::Elements(Main().FindObject(path)); }

  /// Runs the study's parameter operation as the application does; "" or
  /// the header of what it threw. What it printed is kept in printed_.
  std::string RunStudy(const char* study) {
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject((std::string(study) + ".ParameterStudy").c_str()));
    if (operation == nullptr) return "no parameter study in " + std::string(study);
    std::string header;
    printed_ = CaptureLog([&] {
      header = loadtest::ThrownHeader([&] {
        operation->PrepareExecute();
        operation->Execute(nullptr);
      });
    });
    return header;
  }

  std::string printed_;
};

TEST_F(ParamStudyFourBarTest, GridRecordsTheClosedLoopRockerAngleOfEveryCouplerLength) {
  ASSERT_EQ(Load("design/fourbar_coupler.vyn"), "") << output_;
  ASSERT_EQ(RunStudy("Grid"), "") << printed_;
  EXPECT_EQ(designtest::Count(printed_, "Incomplete analysis has been terminated."), 0) << printed_;

  const std::vector<double> lengths = Data("Grid.Output.Abscissa.Coupler");
  const std::vector<double> errors = Data("Grid.Output.KinematicError.Val");
  const std::vector<double> rockers = Data("Grid.Output.Rocker.Val");
  ASSERT_EQ(lengths, (std::vector<double>{2.0, 2.5, 3.0, 3.5, 4.0}));
  ASSERT_EQ(errors.size(), lengths.size());
  ASSERT_EQ(rockers.size(), lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    SCOPED_TRACE(lengths[i]);
    EXPECT_LE(std::fabs(errors[i]), kTol);
    EXPECT_NEAR(rockers[i], RockerFor(lengths[i]), 1e-9);
  }
  // The model is back at its own design, and a new kinematic run follows it.
  EXPECT_EQ(Number("Model.CouplerLength"), 3.0);
  EXPECT_EQ(Number("Model.Coupler.C.sRel"), 3.0);
}

// A coupler too long to close the loop fails its analysis: the failure is
// printed, its kinematic error is recorded above the tolerance, and the next
// design starts from a pose the failure left and still finds its angle.
TEST_F(ParamStudyFourBarTest, TableGoesOnAfterACouplerThatCannotCloseTheLoop) {
  ASSERT_EQ(Load("design/fourbar_coupler.vyn"), "") << output_;
  ASSERT_EQ(RunStudy("Table"), "") << printed_;
  EXPECT_EQ(designtest::Count(printed_, "Incomplete analysis has been terminated."), 1) << printed_;

  EXPECT_EQ(Data("Table.Output.Coupler.Val"), (std::vector<double>{3.0, 5.0, 2.5}));
  const std::vector<double> errors = Data("Table.Output.KinematicError.Val");
  const std::vector<double> rockers = Data("Table.Output.Rocker.Val");
  ASSERT_EQ(errors.size(), 3u);
  ASSERT_EQ(rockers.size(), 3u);
  EXPECT_LE(std::fabs(errors[0]), kTol);
  EXPECT_GT(errors[1], kTol);
  EXPECT_LE(std::fabs(errors[2]), kTol);
  EXPECT_NEAR(rockers[0], RockerFor(3.0), 1e-9);
  EXPECT_NEAR(rockers[2], RockerFor(2.5), 1e-9);
  EXPECT_EQ(Number("Model.CouplerLength"), 3.0);
}

}  // namespace
