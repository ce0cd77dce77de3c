#pragma once
// The fixture of the chart tests: a loaded model with the test time study,
// its chart, and the steps the scene services take (update, then layout).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynStd/Chart.h"
#include "VynStd/OperationBase.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace charttest {

class ChartTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::ModelTest::SetUpTestSuite();
  }

  /// Loads the fixture and finds Main.Chart.
  void LoadModel(const char* model) {
    ASSERT_EQ(Load(model), "") << output_;
    chart_ = dynamic_cast<VynChart*>(Main().FindObject("Chart"));
    ASSERT_NE(chart_, nullptr);
  }

  /// Runs the operation Run of the study.
  void Run(const char* study) {
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject((std::string(study) + ".Run").c_str()));
    ASSERT_NE(operation, nullptr);
    loadtest::CaptureOutput([&] { operation->Execute(nullptr); });
  }

  /// The chart's update and layout: "" or the header of the thrown message.
  std::string Refresh() {
    std::string header;
    loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        chart_->Update();
        chart_->UpdateLayout();
      });
    });
    return header;
  }

  VynChartSerie* Serie(const char* name) { return dynamic_cast<VynChartSerie*>(chart_->GetSeries()->FindObject(name)); }

  /// A series made in code, as importers make them.
  VynChartSerie* NewSerie(const char* name, const char* value) {
    auto* serie =
        NewMember<VynChartSerie>({chart_->GetSeries(), name, AMemberAttributes::Optional, AMemberAttributes::Const});
    serie->ValidateObject();
    SetText(serie->GetValue(), value);
    return serie;
  }

  static void SetText(VynStringVar* member, const char* text) { member->GetData()->SetString(text, 0); }

  /// Finds another chart of the loaded model.
  void UseChart(const char* name) {
    chart_ = dynamic_cast<VynChart*>(Main().FindObject(name));
    ASSERT_NE(chart_, nullptr) << name;
  }

  /// A study Main.<name> recording over a grid of p x q steps: t = i along
  /// the first dimension, p = 10 j along the second, z = 100 i + j. The
  /// state counters end at (p - 1, q - 1).
  VynTimeStudy* MakeGridStudy(const char* name, int32_t rows, int32_t columns) {
    const AMemberAttributes attributes(AMemberAttributes::Optional, AMemberAttributes::DesignVar,
                                       AMemberAttributes::Normal);
    constexpr int32_t kScalar[] = {-2};
    auto* study = NewMember<VynTimeStudy>(&Main(), ACollectedStr(name), attributes);
    auto* p = NewMember<VynFloat>(study, ACollectedStr("p"), attributes, kScalar);
    auto* z = NewMember<VynFloat>(study, ACollectedStr("z"), attributes, kScalar);
    z->AddDependency(study->GetTime());
    VynOutputFolder* output = study->GetOutput();
    output->BuildOutputs();
    output->GetAbscissa()->AddOutputFloat(p, nullptr);
    output->GetAbscissa()->SetStepCountAt(0, rows);
    output->GetAbscissa()->SetStepCountAt(1, columns);
    output->AllocateSteps();
    study->OpenOutput(nullptr);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j) {
        study->GetTime()->GetData()->SetDouble(i, 0);
        p->GetData()->SetDouble(10 * j, 0);
        z->GetData()->SetDouble(100 * i + j, 0);
        study->SetStepIndex(0, i);
        study->SetStepIndex(1, j);
        study->FinishStep(false);
      }
    return study;
  }

  /// The rows of a column, read as the chart reads them.
  static std::vector<double> ColumnValues(const AChartColumn& column) {
    std::vector<double> values;
    const double* data = column.Data();
    for (int32_t r = 0; data && r < column.Rows(); ++r) values.push_back(data[r * column.stride]);
    return values;
  }

  VynChart* chart_ = nullptr;
};

/// The doubles of a value.
inline std::vector<double> ValuesOf(const VynValue* value) {
  const AData* data = value->GetData();
  const double* first = data->GetDoubleData();
  return first ? std::vector<double>(first, first + data->GetNumberOfElements()) : std::vector<double>();
}

}  // namespace charttest
