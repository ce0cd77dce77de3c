// Declared filter, parametric and interpolation functions in fixture models
// loaded by the load pipeline, with interpolation data files beside them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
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

}  // namespace
