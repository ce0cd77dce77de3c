// The circular-reference walk of a load over a lattice of shared inputs:
// 100 values per level, 1,000 levels, each value defined by "p + q" over two
// values of the level below. Every value is reached along a number of paths
// that grows exponentially with the depth; the walk must visit each value
// once. Reports the time per value walked.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "bench/VynScript/BenchScope.h"

namespace {

using bench::Scope;

struct Lattice {
  Lattice(int width, int depth) {
    VynFolder::RuntimeClass();
    VynFloat::RuntimeClass();
    const AMemberAttributes attributes(AMemberAttributes::Optional, AMemberAttributes::Const,
                                       AMemberAttributes::Normal);
    std::vector<VynFloat*> values;
    for (int i = 0; i < width * depth; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "v%d", i);
      values.push_back(new VynFloat(&folder, ACollectedStr(name), attributes, kScalar));
      scopes.push_back(std::make_unique<Scope>(values.back()));
    }
    for (int level = 0; level + 1 < depth; ++level)
      for (int j = 0; j < width; ++j) {
        const int self = level * width + j;
        const Scope* declaration = scopes[self].get();
        const Scope* p = scopes[(level + 1) * width + j].get();
        const Scope* q = scopes[(level + 1) * width + (j + 1) % width].get();
        auto* sum = new AExpression2Operator3Gen(&pool, declaration, &plus, kOpAdd,
                                                 new AExpressionIdRef3Gen(&pool, declaration, p),
                                                 new AExpressionIdRef3Gen(&pool, declaration, q));
        auto* assignment = new AExpressionEqual3Gen(&pool, declaration, nullptr, sum);
        values[self]->SetExpression(assignment);
        assignment->LinkIds(false);
      }
  }

  static constexpr int32_t kScalar[] = {-2};
  AExpressionPool pool;
  AToken plus{43, "+", nullptr, 1};
  std::vector<std::unique_ptr<Scope>> scopes;
  VynFolder folder{
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)};
};

void BM_CircularWalkOfALattice(benchmark::State& state) {
  constexpr int kWidth = 100;
  const int depth = static_cast<int>(state.range(0));
  Lattice lattice(kWidth, depth);
  std::vector<VynValue*> chain;
  for (auto _ : state) {
    ACircularWalk walk;
    lattice.folder.CheckCircularExpression(chain, false, false);
  }
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(kWidth) * depth * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CircularWalkOfALattice)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
