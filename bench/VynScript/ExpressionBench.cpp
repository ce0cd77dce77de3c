// Re-evaluating the run-time values of a model: 100,000 values, each defined
// by "a + b * 2.0" over two input values, brought up to date by the folder's
// expression handler. Reports the time per expression node and the heap
// allocations per update (the operator kernels make none once the result
// data exist, for scalars and 3-vectors alike).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "bench/VynScript/BenchScope.h"

namespace {

std::atomic<int64_t> allocations{0};

}  // namespace

// Counting every allocation of the process: the replaceable forms of the
// standard library, paired with malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kNodesPerExpression = 6;  // =, +, a, *, b, 2.0

using bench::Scope;

/// A model folder of count run-time values of the given shape.
struct Model {
  Model(int count, const int32_t* shape) {
    VynFolder::RuntimeClass();
    VynFloat::RuntimeClass();
    const AMemberAttributes runtime(AMemberAttributes::Optional, AMemberAttributes::RuntimeVar,
                                    AMemberAttributes::Normal);
    auto* a = new VynFloat(&folder, ACollectedStr("a"), runtime, shape);
    auto* b = new VynFloat(&folder, ACollectedStr("b"), runtime, shape);
    for (int i = 0; i < a->GetData()->GetNumberOfElements(); ++i) {
      a->GetData()->SetDouble(1.0 + i, i);
      b->GetData()->SetDouble(0.5 * i, i);
    }
    for (VynValue* input : {a, b}) input->UpdateValidEvaluationMoment();
    scopes.push_back(std::make_unique<Scope>(a));
    scopes.push_back(std::make_unique<Scope>(b));
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "v%d", i);
      auto* value = new VynFloat(&folder, ACollectedStr(name), runtime, shape);
      scopes.push_back(std::make_unique<Scope>(value));
      const Scope* declaration = scopes.back().get();
      auto literal = std::make_unique<AFloatData>();
      literal->SetDimensions(kScalarShape);
      literal->SetDouble(2.0, 0);
      auto* product = new AExpression2Operator3Gen(
          &pool, declaration, &times, kOpMultiply, new AExpressionIdRef3Gen(&pool, declaration, scopes[1].get()),
          new AExpressionTerminalValue3Gen(&pool, declaration, &two, std::move(literal)));
      auto* sum = new AExpression2Operator3Gen(&pool, declaration, &plus, kOpAdd,
                                               new AExpressionIdRef3Gen(&pool, declaration, scopes[0].get()), product);
      auto* assignment = new AExpressionEqual3Gen(&pool, declaration, nullptr, sum);
      value->SetExpression(assignment);
      assignment->LinkIds(false);
      value->DoLoad_LookUpDependencies();
      value->UpdateValidEvaluationMoment();
    }
  }

  static constexpr int32_t kScalarShape[] = {-2};
  AExpressionPool pool;
  AToken plus{43, "+", nullptr, 1};
  AToken times{42, "*", nullptr, 1};
  AToken two{259, "2.0", nullptr, 1};
  std::vector<std::unique_ptr<Scope>> scopes;
  VynFolder folder{
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)};
};

void Reevaluate(benchmark::State& state, const int32_t* shape) {
  const int count = static_cast<int>(state.range(0));
  Model model(count, shape);
  model.folder.UpdateExpressions();  // attaches and makes every result datum
  int64_t allocated = 0;
  for (auto _ : state) {
    const int64_t before = allocations.load(std::memory_order_relaxed);
    model.folder.UpdateExpressions();
    allocated += allocations.load(std::memory_order_relaxed) - before;
  }
  const double nodes = static_cast<double>(count) * kNodesPerExpression;
  state.counters["ns_per_node"] = benchmark::Counter(nodes * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_update"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

constexpr int32_t kScalar[] = {-2};
constexpr int32_t kVector3[] = {3, -2};

void BM_ReevaluateScalars(benchmark::State& state) { Reevaluate(state, kScalar); }
void BM_ReevaluateVec3(benchmark::State& state) { Reevaluate(state, kVector3); }

BENCHMARK(BM_ReevaluateScalars)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReevaluateVec3)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
