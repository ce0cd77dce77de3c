// The costs of a chart of 10 series over 1,000 recorded rows of a time
// study: the layout a chart node runs at every scene update (scan of the
// current state, automatic scaling of the three axes, titles) and the
// resolution of the series once per load. The "allocations" counter is the
// number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynStd/Chart.h"
#include "VynStd/Study.h"
#include "base/UsrMsg.h"
#include "bench/VynStd/BenchRoots.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    message.WriteHeader(header, 0, 0);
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

}  // namespace
