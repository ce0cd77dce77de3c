#pragma once
// The fixture of the chart node tests: models/charts.vyn loaded with the
// test time study and frame, its studies run, and chart nodes made as the
// container makes them, refreshed as a scene step refreshes them.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/Chart.h"
#include "VynStd/OperationBase.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Study.h"
#include "scene/ASGContainer.h"
#include "scene/SceneServices.h"
#include "scene/chart/ASGChart.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/scene/SceneTestClasses.h"

namespace charttest {

using Point = std::array<double, 3>;

class ChartSceneTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
    asg::InstallSceneServices();
  }
  void SetUp() override {
    ASSERT_EQ(Load("charts.vyn"), "") << output_;
    container_.SetCurrentView(1);
    container_.SetCurrentView(2);
  }

  void Run(const char* study) {
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject((std::string(study) + ".Run").c_str()));
    ASSERT_NE(operation, nullptr) << study;
    loadtest::CaptureOutput([&] { operation->Execute(nullptr); });
  }

  VynChart* Chart(const char* name) {
    auto* chart = dynamic_cast<VynChart*>(Main().FindObject(name));
    EXPECT_NE(chart, nullptr) << name;
    return chart;
  }

  /// A chart node as the chart's CreateSceneNode makes it.
  asg::ASGChart* MakeNode(VynChart* chart) {
    auto* node = new asg::ASGChart(&container_, nullptr, chart, false, true);
    chart->SetSceneNode(node);
    nodes_.emplace_back(node);
    return node;
  }

  /// One scene step: the chart re-reads its series, then the node updates
  /// with the three flags a step sets.
  void Step(asg::ASGChart* node, bool flag2 = true) {
    std::string thrown;
    loadtest::CaptureOutput([&] { thrown = loadtest::ThrownHeader([&] { node->GetChartObject()->Update(); }); });
    ASSERT_EQ(thrown, "");
    node->Update(true, flag2, true);
  }

  /// The node of a chart after its first step.
  asg::ASGChart* Shown(const char* name) {
    asg::ASGChart* node = MakeNode(Chart(name));
    node->GetNode();
    Step(node);
    return node;
  }

  // The container outlives the nodes, the model both.
  asg::ASGContainer container_;
  std::vector<std::unique_ptr<asg::ASGChart>> nodes_;
};

// A study recording over a grid of 5 x 4 steps: t = i along the first
// dimension, p = 10 j along the second, z = 100 i + j.
inline VynTimeStudy* MakeGridStudy(VynMainFolder& main) {
  const AMemberAttributes attributes(AMemberAttributes::Optional, AMemberAttributes::DesignVar,
                                     AMemberAttributes::Normal);
  constexpr int32_t kScalar[] = {-2};
  auto* study = NewMember<VynTimeStudy>(&main, ACollectedStr("GridStudy"), attributes);
  auto* p = NewMember<VynFloat>(study, ACollectedStr("p"), attributes, kScalar);
  auto* z = NewMember<VynFloat>(study, ACollectedStr("z"), attributes, kScalar);
  z->AddDependency(study->GetTime());
  VynOutputFolder* output = study->GetOutput();
  output->BuildOutputs();
  output->GetAbscissa()->AddOutputFloat(p, nullptr);
  output->GetAbscissa()->SetStepCountAt(0, 5);
  output->GetAbscissa()->SetStepCountAt(1, 4);
  output->AllocateSteps();
  study->OpenOutput(nullptr);
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 4; ++j) {
      study->GetTime()->GetData()->SetDouble(i, 0);
      p->GetData()->SetDouble(10 * j, 0);
      z->GetData()->SetDouble(100 * i + j, 0);
      study->SetStepIndex(0, i);
      study->SetStepIndex(1, j);
      study->FinishStep(false);
    }
  return study;
}

/// The grid study and a series of the chart over its value z; the second
/// abscissa p comes from the study's second dimension.
inline VynChartSerie* AddGridSerie(VynChart* chart) {
  MakeGridStudy(*dynamic_cast<VynMainFolder*>(chart->GetOwner()));
  auto* serie =
      NewMember<VynChartSerie>({chart->GetSeries(), "G", AMemberAttributes::Optional, AMemberAttributes::Const});
  serie->ValidateObject();
  serie->GetValue()->GetData()->SetString("Main.GridStudy.Output.z", 0);
  return serie;
}

/// The children of a node of one class, in order.
template <class T>
std::vector<T*> ChildrenOf(const asg::ASGCompositeObject& node) {
  std::vector<T*> out;
  for (asg::ASGObject* child : node.GetChildren())
    if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
  return out;
}

inline void ExpectPointNear(const Point& actual, const Point& expected, double tolerance, const std::string& what) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

}  // namespace charttest
