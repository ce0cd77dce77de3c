// The chart's scene nodes over 3 curves of 1,000 recorded steps of a time
// study: one rebuild of the curve polylines, the same with a marker on
// every point, and the axis layout over a long run whose limits change at
// every step. "per_frame" is the rebuild's cost per recorded step of one
// curve; "allocations" the allocations of one rebuild; "cached_labels" the
// axis's label cache after the run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynStd/Chart.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/Study.h"
#include "VynStd/StyleFolder.h"
#include "base/UsrMsg.h"
#include "bench/VynStd/BenchRoots.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/chart/ASGChartAxis.h"
#include "scene/chart/ASGChartSeries.h"

namespace {

using M = AMemberAttributes;
// The checks in RebuildChart rest on these two: one drawn curve per recorded value, and one marker
// per recorded step.
constexpr int32_t kCurves = 3;
constexpr int32_t kRows = 1000;

/// A study with kCurves recorded values run over kRows steps, and a chart
/// with one series per value, laid out once.
class ChartFixture {
 public:
  ChartFixture() : main_(nullptr, ACollectedStr::Get("Main"), M(M::Optional, M::Const, M::Normal)) {
    main_.SetRuntimeClass(VynFolder::RuntimeClass());
    auto* study = NewMember<VynTimeStudy>({&main_, "S", M::Optional, M::DesignVar});
    constexpr int32_t kScalar[] = {-2};
    VynFloat* values[kCurves];
    for (int32_t k = 0; k < kCurves; ++k) {
      const std::string name = "x" + std::to_string(k);
      values[k] = NewMember<VynFloat>(study, ACollectedStr::Get(name.c_str()), M(M::Optional, M::DesignVar, M::Normal),
                                      kScalar);
      values[k]->AddDependency(study->GetTime());
    }
    // The order matters here: the values already exist when the outputs are built, and the step
    // count is set before AllocateSteps, so that storage for all kRows steps is there before the
    // loop records the first one.
    VynOutputFolder* output = study->GetOutput();
    output->BuildOutputs();
    output->GetAbscissa()->SetStepCountFor(study->GetTime(), kRows);
    output->AllocateSteps();
    study->OpenOutput(nullptr);
    // Time and all the curve values are set before FinishStep closes the step. Each curve has its
    // own phase and amplitude: at i = 250, t is 2.5 and curve k = 1 gets 2 * sin(3.5), about
    // -0.70.
    for (int32_t i = 0; i < kRows; ++i) {
      const double t = 0.01 * i;
      study->GetTime()->GetData()->SetDouble(t, 0);
      for (int32_t k = 0; k < kCurves; ++k) values[k]->GetData()->SetDouble(std::sin(t + k) * (k + 1), 0);
      study->SetStepIndex(0, i);
      study->FinishStep(false);
    }
    chart_ = NewMember<VynChart>({&main_, "Chart", M::Optional, M::Const});
    chart_->GetSeries()->OnEvaluationMomentStart(M::Const);
    for (int32_t k = 0; k < kCurves; ++k) {
      const std::string name = "Serie" + std::to_string(k);
      auto* serie = NewMember<VynChartSerie>({chart_->GetSeries(), name.c_str(), M::Optional, M::Const});
      serie->ValidateObject();
      // These paths find the data by name, so they must match the study's name "S" and the value
      // names "x0", "x1" and "x2" given above.
      serie->GetValue()->GetData()->SetString((".S.Output.x" + std::to_string(k)).c_str(), 0);
      serie->GetAbscissa()->GetData()->SetString(".S.Output.Abscissa.t", 0);
    }
    chart_->RefreshData();
    chart_->UpdateLayout();
  }
  VynChart* Chart() const { return chart_; }
  /// Point markers of the box style on every point of every series.
  void ShowMarkers() {
    for (VynChartSerie* serie : chart_->GetSeries()->GetSeriesList()) {
      VynStyleDrawPointMarkers* markers = serie->GetPointMarkers();
      fnparam::SetEnumValue(markers->GetVisible(), 1);
      fnparam::SetEnumValue(markers->GetStyle(), 1);
    }
  }

 private:
  // Declared before main_, so the roots are constructed before the folder and destroyed after it.
  fnbench::Roots roots_;
  VynFolder main_;
  VynChart* chart_ = nullptr;
};

// Turns a message thrown during set-up into a skipped benchmark that carries the message's text.
// The result is then null, and the caller must return before using it; exceptions of other types
// pass through.
std::unique_ptr<ChartFixture> MakeFixture(benchmark::State& state) {
  try {
    return std::make_unique<ChartFixture>();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    state.SkipWithError(header.str().c_str());
    return nullptr;
  }
}

// The locals are declared in order of dependence: the nodes go first, then the container they were
// given, and the fixture that holds the chart goes last.
void RebuildChart(benchmark::State& state, bool markers) {
  std::unique_ptr<ChartFixture> fixture = MakeFixture(state);
  if (!fixture) return;
  if (markers) fixture->ShowMarkers();
  VynChart* chart = fixture->Chart();
  asg::ASGContainer container;
  std::vector<std::unique_ptr<asg::ASGChartSeries>> series;
  std::vector<std::unique_ptr<asg::ASGChartMarkerCurve>> curves;
  for (VynChartSerie* serie : chart->GetSeries()->GetSeriesList()) {
    series.emplace_back(new asg::ASGChartSeries(&container, nullptr, chart, serie, false, true));
    curves.emplace_back(new asg::ASGChartMarkerCurve(&container, nullptr, chart, serie, 0, false, true));
  }
  // Read after the nodes are constructed, so only rebuilds count. The first rebuild is included,
  // and its one-time allocations are averaged over the iterations.
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    for (auto& node : series) node->Rebuild();
    for (auto& node : curves) node->Rebuild();
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(osmira::bench::gAllocations.load() - before),
                                                     benchmark::Counter::kAvgIterations);
  // Guards against timing an empty rebuild: a chart that drew nothing would look very fast, so the
  // run is reported as an error instead.
  size_t drawn = 0;
  for (auto& node : series) drawn += node->GetCurveMap().size();
  if (drawn != static_cast<size_t>(kCurves)) state.SkipWithError("the curves were not drawn");
  if (markers) {
    // The child count is tested before front() is called, and a child of another type gives null
    // from the cast; either case ends in the error below. Only the first series' curve is
    // inspected.
    const auto* set = curves.front()->GetChildCount() == 1
                          ? dynamic_cast<const asg::ASGPrimitiveMarkerSet*>(curves.front()->GetChildren().front())
                          : nullptr;
    if (!set || set->GetPoints().size() != static_cast<size_t>(kRows))
      state.SkipWithError("not every point has a marker");
  }
  // The rate is points times iterations over CPU time, and kInvert turns it into seconds per
  // point. With 3 * 1,000 points, a rebuild of 3 ms reports 1 microsecond.
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(kCurves * kRows),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ChartRebuild(benchmark::State& state) { RebuildChart(state, false); }
BENCHMARK(BM_ChartRebuild)->Unit(benchmark::kMicrosecond);

void BM_ChartRebuildWithMarkers(benchmark::State& state) { RebuildChart(state, true); }
BENCHMARK(BM_ChartRebuildWithMarkers)->Unit(benchmark::kMicrosecond);

/// 10,000 steps whose automatic limits grow at each step: the axis's label
/// cache stays at a few layouts' labels.
void BM_ChartAxisLongRun(benchmark::State& state) {
  std::unique_ptr<ChartFixture> fixture = MakeFixture(state);
  if (!fixture) return;
  VynChart* chart = fixture->Chart();
  asg::ASGContainer container;
  asg::ASGChartAxis axis(&container, nullptr, chart, chart->GetAxis(0), chart->GetStyle(), 0, false, true);
  for (auto _ : state) {
    for (int32_t step = 1; step <= 10000; ++step) {
      // The upper limit runs from 0.01 at step 1 to 100 at step 10,000, so no two rebuilds in the
      // run share the same limits.
      chart->GetAxis(0)->SetDataRange(0.0, 0.01 * step);
      axis.Rebuild();
    }
  }
  state.counters["cached_labels"] = static_cast<double>(axis.GetLabelCacheSize());
  state.counters["texts_made"] = static_cast<double>(axis.GetTextsMade());
}
// One iteration is already 10,000 rebuilds. Fixing the count at one keeps both counters tied to a
// single run that starts with a new axis; further iterations would reuse the same axis and its
// cache.
BENCHMARK(BM_ChartAxisLongRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
