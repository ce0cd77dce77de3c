// Declared filter, parametric and interpolation functions in fixture models
// loaded by the load pipeline, with interpolation data files beside them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynScript/ExpressionHandler.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSupport.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::NumberAt;
using loadtest::ThrownHeader;

class FnParamLoaded : public loadtest::ModelTest {
 protected:
  std::vector<double> FloatsAt(const char* path) {
    const VynValue* value = AsVynValue(app_.UpdMainFolder().FindObject(path));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
};

TEST_F(FnParamLoaded, DeclaredFunctionsGiveTheirResults) {
  ASSERT_EQ(Load("declared.vyn"), "") << output_;
  const std::vector<double> flat = FloatsAt("Flat");
  ASSERT_EQ(flat.size(), 10u);
  for (double v : flat) EXPECT_NEAR(v, 2.0, 1e-12);
  EXPECT_EQ(FloatsAt("Scaled"), (std::vector<double>{1.5, 3.0, 6.0}));
  EXPECT_EQ(NumberAt(app_.UpdMainFolder(), "PolyAt2"), 17.0);
  EXPECT_EQ(FloatsAt("FromFile.T"), (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_EQ(FloatsAt("FromFile.Data"), (std::vector<double>{1.0, 3.0, 5.0, 2.0, 4.0, 6.0}));
  EXPECT_EQ(FloatsAt("Interpolated"), (std::vector<double>{4.0, 5.0}));
  const std::vector<double> end = FloatsAt("CurveAtEnd");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_NEAR(end[0], 9.0, 1e-9);
  EXPECT_EQ(FloatsAt("Lp.W"), (std::vector<double>{0.2}));
}

TEST_F(FnParamLoaded, ShortDataLineIsReportedWithItsLineAndPadded) {
  ASSERT_EQ(Load("short_line.vyn"), "") << output_;
  EXPECT_NE(output_.find("FnParamModels/short_line.txt(2) :  Unexpected end of line in data file."), std::string::npos)
      << output_;
  EXPECT_EQ(FloatsAt("F.Data"), (std::vector<double>{1.0, 3.0, 5.0, 2.0, 1.7976931348623157e308, 6.0}));
}

TEST_F(FnParamLoaded, ShortDataLineStopsTheLoadWithoutContinue) {
  const std::string header = Load("short_line_stops.vyn");
  EXPECT_NE(header.find("FnParamModels/short_line.txt(2) :  Unexpected end of line in data file."), std::string::npos)
      << header;
}

TEST_F(FnParamLoaded, FileAndPointsExcludeEachOther) {
  const std::string header = Load("file_and_points.vyn");
  EXPECT_NE(header.find("Data points cannot be specified by both 'FileName' and by initialization of 'T' and 'Data'"),
            std::string::npos)
      << header;
}

// ---- Changed points ----

/// changed_points.vyn loaded, with the ways its values change.
class FnParamChanged : public FnParamLoaded {
 protected:
  void SetUp() override {
    // Set values are not saved anywhere when the model closes.
    VynMainFolder::SetModifiedValuesFile(&values_);
    ASSERT_EQ(Load("changed_points.vyn"), "") << output_;
  }
  void TearDown() override { VynMainFolder::SetModifiedValuesFile(nullptr); }

  VynFunInterpol* Function(const char* name) { return dynamic_cast<VynFunInterpol*>(Main().FindObject(name)); }

 public:
  /// "Set Value" with the elements in the extents.
  void SetValue(const char* path, std::vector<int32_t> extents, std::vector<double> elements) {
    loadtest::SetFloatsAt(Main(), path, std::move(extents), elements);
  }

  /// What a study does before it runs: brings the design values of the tree
  /// up to date.
  void UpdateDesignValues() {
    AExpressionHandler handler(AMemberAttributes::DesignVar, &Main(), nullptr);
    handler.AttachToOwner();
    handler.Update();
    handler.Clear();
  }

  void LoadValueFile(const std::string& text) {
    const std::string file = testing::TempDir() + "changed_points.vynset";
    std::ofstream(file) << text;
    output_ = loadtest::CaptureOutput([&] { EXPECT_TRUE(LoadValuesFile(Main(), file)); });
    std::filesystem::remove(file);
  }

  std::vector<double> At(const char* name, std::vector<double> times) {
    VynFunInterpol* f = Function(name);
    EXPECT_NE(f, nullptr) << name;
    std::vector<double> values;
    for (double t : times) {
      double out = 0.0;
      f->EvaluateDerivative(&out, t, 0);
      values.push_back(out);
    }
    return values;
  }

 private:
  loadtest::CountingValuesFile values_;
};

struct Road {
  const char* name;
  void (*change)(FnParamChanged& test);
  std::vector<double> expected;  // Linear at 0.5, 1.5 and 3.5
};

void SetFivePoints(FnParamChanged& test) {
  test.SetValue("Linear.T", {5}, {0.0, 1.0, 2.0, 3.0, 4.0});
  test.SetValue("Linear.Data", {1, 5}, {0.0, 1.0, 4.0, 9.0, 16.0});
}

const Road kRoads[] = {
    {"MorePointsSetThenUpdated",
     [](FnParamChanged& test) {
       SetFivePoints(test);
       test.UpdateDesignValues();
     },
     {0.5, 2.5, 12.5}},
    {"MorePointsSetWithoutUpdate", [](FnParamChanged& test) { SetFivePoints(test); }, {0.5, 2.5, 12.5}},
    {"FewerPointsSetWithoutUpdate",
     [](FnParamChanged& test) {
       test.SetValue("Linear.T", {2}, {0.0, 4.0});
       test.SetValue("Linear.Data", {1, 2}, {0.0, 8.0});
     },
     {1.0, 3.0, 7.0}},
    {"NewValuesInPlaceThenUpdated",
     [](FnParamChanged& test) {
       test.SetValue("Linear.Data", {1, 3}, {0.0, 1.0, 4.0});
       test.UpdateDesignValues();
     },
     {0.5, 2.5, 4.0}},
    {"ValueFileThenUpdated",
     [](FnParamChanged& test) {
       test.LoadValueFile(
           "Main.Linear.T = {0.0, 1.0, 2.0, 3.0, 4.0};\n"
           "Main.Linear.Data = {{0.0, 1.0, 4.0, 9.0, 16.0}};\n");
       test.UpdateDesignValues();
     },
     {0.5, 2.5, 12.5}},
    {"InputOfDataChangedThenUpdated",
     [](FnParamChanged& test) {
       test.SetValue("Gain", {}, {0.5});
       test.UpdateDesignValues();
     },
     {2.5, 7.5, 10.0}},
};

class FnParamChangeRoad : public FnParamChanged, public ::testing::WithParamInterface<Road> {};

// The function reads T and Data in place. Each road by which they change (a
// reshape frees their old storage) is followed by an evaluation that must see
// the new points; the sanitised build stops at a read of the old storage.
TEST_P(FnParamChangeRoad, ReachesTheNextEvaluation) {
  ASSERT_EQ(At("Linear", {0.5, 1.5, 3.5}), (std::vector<double>{5.0, 15.0, 20.0}));
  GetParam().change(*this);
  EXPECT_EQ(At("Linear", {0.5, 1.5, 3.5}), GetParam().expected) << output_;
}

INSTANTIATE_TEST_SUITE_P(Roads, FnParamChangeRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A change stamp stands for a copy of the points: an update that leaves them
// as they were configures nothing (the warning of the B-spline's order is
// not repeated), one that changes a single value configures again.
TEST_F(FnParamChanged, OnlyARealChangeConfiguresAgain) {
  const char* const kOrderWarning = "The order of the B-spline interpolation cannot exceed the number of data points.";
  ASSERT_NE(output_.find(kOrderWarning), std::string::npos) << output_;
  const double before = At("Curve", {1.5})[0];
  // Order 3 through three points is the Bezier curve, here a straight line.
  EXPECT_NEAR(before, 6.0, 1e-9);
  std::string printed = loadtest::CaptureOutput([&] { UpdateDesignValues(); });
  EXPECT_EQ(printed.find(kOrderWarning), std::string::npos) << printed;
  printed = loadtest::CaptureOutput([&] {
    SetValue("Curve.Data", {1, 3}, {0.0, 4.0, 8.0});
    UpdateDesignValues();
    EXPECT_EQ(At("Curve", {1.5})[0], before);
  });
  EXPECT_EQ(printed.find(kOrderWarning), std::string::npos) << printed;
  printed = loadtest::CaptureOutput([&] {
    SetValue("Curve.Data", {1, 3}, {0.0, 4.0, 10.0});
    UpdateDesignValues();
    // The curve 8 u (1 - u) + 10 u^2 at t = 2 u = 1.5.
    EXPECT_NEAR(At("Curve", {1.5})[0], 8.0 * 0.75 * 0.25 + 10.0 * 0.75 * 0.75, 1e-9);
  });
  EXPECT_NE(printed.find(kOrderWarning), std::string::npos) << printed;
}

}  // namespace
