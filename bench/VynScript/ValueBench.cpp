// The evaluation drivers ask every value of a sweep to evaluate itself, and
// most have been evaluated already; model code reads vectors of three
// elements all the time. Target: each under 20 ns.

#include <benchmark/benchmark.h>

#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"

namespace {

AMemberAttributes Attrs(TEvaluationMoment moment) {
  return AMemberAttributes(AMemberAttributes::Optional, moment, AMemberAttributes::Normal);
}

// A scalar value already evaluated in this sweep: the once flag leaves it
// alone.
void BM_EvaluateEvaluatedScalar(benchmark::State& state) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs(AMemberAttributes::NotDefinedDemand));
  auto* value = new VynVar(&main, ACollectedStr("x"), Attrs(AMemberAttributes::Const));
  main.UpdateValidEvaluationMoment();
  value->Evaluate(AMemberAttributes::Const, true);
  for (auto _ : state) {
    value->Evaluate(AMemberAttributes::Const, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EvaluateEvaluatedScalar);

// The three elements of a point through the value's data.
void BM_ReadVec3(benchmark::State& state) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs(AMemberAttributes::NotDefinedDemand));
  auto* value = new VynVec3(&main, ACollectedStr("p"), Attrs(AMemberAttributes::Const));
  value->SetElement(1.0, 0);
  value->SetElement(2.0, 1);
  value->SetElement(3.0, 2);
  VynValue* generic = value;
  for (auto _ : state) {
    const double* p = generic->GetData()->GetDoubleData();
    double sum = p[0] + p[1] + p[2];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadVec3);

// The same read element by element through the checked accessor.
void BM_ReadVec3Checked(benchmark::State& state) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs(AMemberAttributes::NotDefinedDemand));
  auto* value = new VynVec3(&main, ACollectedStr("p"), Attrs(AMemberAttributes::Const));
  VynValue* generic = value;
  for (auto _ : state) {
    const AData* data = generic->GetData();
    double x = 0.0, y = 0.0, z = 0.0;
    data->GetDouble(x, 0);
    data->GetDouble(y, 1);
    data->GetDouble(z, 2);
    benchmark::DoNotOptimize(x + y + z);
  }
}
BENCHMARK(BM_ReadVec3Checked);

}  // namespace
