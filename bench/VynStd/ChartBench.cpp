// The costs of a chart of 10 series over 1,000 recorded rows of a time
// study: the layout a chart node runs at every scene update (scan of the
// current state, automatic scaling of the three axes, titles), the
// resolution of the series once per load, the clipping of every series
// segment that chart nodes do at each scene update, and the data table and
// plotting script written to a file. The "allocations" counter is the number
// of heap allocations per iteration.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynStd/Chart.h"
#include "VynStd/Study.h"
#include "base/UsrMsg.h"
#include "bench/VynStd/BenchRoots.h"
#include "bench/math/CountingMalloc.h"

using osmira::bench::gAllocations;

namespace {

using M = AMemberAttributes;
constexpr int32_t kSeries = 10;
constexpr int32_t kRows = 1000;

/// A study with kSeries recorded values run over kRows steps, and a chart
/// with one series per value.
class ChartFixture {
 public:
  ChartFixture() : main_(nullptr, ACollectedStr::Get("Main"), M(M::Optional, M::Const, M::Normal)) {
    main_.SetRuntimeClass(VynFolder::RuntimeClass());
    auto* study = NewMember<VynTimeStudy>({&main_, "S", M::Optional, M::DesignVar});
    constexpr int32_t kScalar[] = {-2};
    VynFloat* values[kSeries];
    for (int32_t k = 0; k < kSeries; ++k) {
      const std::string name = "x" + std::to_string(k);
      values[k] = NewMember<VynFloat>(study, ACollectedStr::Get(name.c_str()), M(M::Optional, M::DesignVar, M::Normal),
                                      kScalar);
      values[k]->AddDependency(study->GetTime());
    }
    VynOutputFolder* output = study->GetOutput();
    output->BuildOutputs();
    output->GetAbscissa()->SetStepCountFor(study->GetTime(), kRows);
    output->AllocateSteps();
    study->OpenOutput(nullptr);
    for (int32_t i = 0; i < kRows; ++i) {
      const double t = 0.01 * i;
      study->GetTime()->GetData()->SetDouble(t, 0);
      for (int32_t k = 0; k < kSeries; ++k) values[k]->GetData()->SetDouble(std::sin(t + k) * (k + 1), 0);
      study->SetStepIndex(0, i);
      study->FinishStep(false);
    }
    chart_ = NewMember<VynChart>({&main_, "Chart", M::Optional, M::Const});
    chart_->GetSeries()->OnEvaluationMomentStart(M::Const);
    for (int32_t k = 0; k < kSeries; ++k) {
      const std::string name = "Serie" + std::to_string(k);
      auto* serie = NewMember<VynChartSerie>({chart_->GetSeries(), name.c_str(), M::Optional, M::Const});
      serie->ValidateObject();
      // Relative to the chart: a leading "." moves to its owner.
      serie->GetValue()->GetData()->SetString((".S.Output.x" + std::to_string(k)).c_str(), 0);
      // No model root here: the default abscissa's complete name would not
      // be found from "Main".
      serie->GetAbscissa()->GetData()->SetString(".S.Output.Abscissa.t", 0);
    }
    chart_->RefreshData();
  }
  VynChart* Chart() const { return chart_; }

 private:
  fnbench::Roots roots_;
  VynFolder main_;
  VynChart* chart_ = nullptr;
};

void BM_ChartLayoutPerStep(benchmark::State& state) {
  std::unique_ptr<ChartFixture> made;
  try {
    made = std::make_unique<ChartFixture>();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    state.SkipWithError(header.str().c_str());
    return;
  }
  ChartFixture& fixture = *made;
  VynChart* chart = fixture.Chart();
  chart->UpdateLayout();
  if (!chart->HasData()) state.SkipWithError("the chart found no recorded data");
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    chart->UpdateLayout();
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartLayoutPerStep)->Unit(benchmark::kMicrosecond);

void BM_ChartRefreshData(benchmark::State& state) {
  ChartFixture fixture;
  VynChart* chart = fixture.Chart();
  for (auto _ : state) {
    chart->RefreshData();
    benchmark::ClobberMemory();
  }
  if (chart->GetSeries()->GetTotalCurveCount() != kSeries) state.SkipWithError("the series did not resolve");
}
BENCHMARK(BM_ChartRefreshData)->Unit(benchmark::kMicrosecond);

/// The segments of the series' curves in box coordinates, as a chart node
/// clips them: consecutive recorded points of each curve, the value axis
/// zoomed in by a fifth so that the peaks of the curves leave the box.
/// Random segments would measure mispredicted branches that smooth curves
/// do not have.
void BM_ChartClipLine(benchmark::State& state) {
  ChartFixture fixture;
  VynChart* chart = fixture.Chart();
  chart->UpdateLayout();
  const auto& sizes = chart->GetSizes();
  std::vector<double> points;
  for (int32_t k = 0; k < kSeries; ++k)
    for (int32_t i = 0; i <= kRows; ++i) {
      const double x = static_cast<double>(i) / kRows;
      const double v = std::sin(0.01 * i + k);
      points.insert(points.end(), {x * sizes[0], 0.0, (0.5 + 0.6 * v) * sizes[2]});
    }
  int64_t visible = 0;
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    double q0[3];
    double q1[3];
    for (int32_t s = 0; s < kSeries * kRows; ++s)
      visible += chart->ClipLine(&points[3 * s], &points[3 * s + 3], q0, q1);
    benchmark::DoNotOptimize(q0);
    benchmark::DoNotOptimize(q1);
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["visible"] = benchmark::Counter(static_cast<double>(visible), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kSeries * kRows);
}
BENCHMARK(BM_ChartClipLine)->Unit(benchmark::kMicrosecond);

/// Writes the chart to a file the way the class operations do.
template <class Write>
void WriteChartFile(benchmark::State& state, Write write) {
  ChartFixture fixture;
  VynChart* chart = fixture.Chart();
  chart->UpdateLayout();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("osmira-chart-bench-" + std::to_string(getpid()))).string();
  int64_t bytes = 0;
  for (auto _ : state) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.imbue(std::locale::classic());
    write(*chart, file);
    file.close();
    bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ChartWriteDataAsText(benchmark::State& state) {
  WriteChartFile(state, [](VynChart& chart, std::ostream& os) { chart.WriteDataAsText(os, "\t", false); });
}
BENCHMARK(BM_ChartWriteDataAsText)->Unit(benchmark::kMillisecond);

void BM_ChartWritePlotScript(benchmark::State& state) {
  WriteChartFile(state, [](VynChart& chart, std::ostream& os) {
    os.precision(17);
    chart.WritePlotScript(os);
  });
}
BENCHMARK(BM_ChartWritePlotScript)->Unit(benchmark::kMillisecond);

}  // namespace
