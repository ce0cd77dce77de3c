// The model library's member documentation: registering every table of the
// library as start-up does, and a lookup that searches the whole class chain
// of the deepest class.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/MemberDocsModelLib.h"
#include "VynModelLib/ModelLibClassList.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/RuntimeClass.h"

namespace {

// Every table of the library with the record it is registered under.
const std::vector<std::pair<const VynRuntimeClass*, const MemberDocTable*>>& Tables() {
  static const auto tables = [] {
    StartLibraries(AStartupStep::ClassRecords);
    std::map<std::string, const VynRuntimeClass*> records;
    for (const VynRuntimeClass* record : GetModelLibClassList()) records[record->ClassName] = record;
    for (const VynRuntimeClass* record : GetModelLibUnlistedClasses()) records[record->ClassName] = record;
    std::vector<std::pair<const VynRuntimeClass*, const MemberDocTable*>> out;
    for (const ModelLibDocTable& t : GetModelLibDocTables()) out.emplace_back(records.at(t.className), t.table);
    return out;
  }();
  return tables;
}

void BM_RegisterModelLibDocs(benchmark::State& state) {
  const auto& tables = Tables();
  size_t entries = 0;
  for (const auto& [record, table] : tables) entries += static_cast<size_t>(table->count);
  for (auto _ : state) {
    // A fresh registry each time, made and released outside the timing.
    state.PauseTiming();
    auto* registry = new MemberDocumentationRegistry;
    state.ResumeTiming();
    for (const auto& [record, table] : tables) registry->Register(record, *table);
    benchmark::DoNotOptimize(registry);
    state.PauseTiming();
    delete registry;
    state.ResumeTiming();
  }
  state.counters["tables"] = static_cast<double>(tables.size());
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_RegisterModelLibDocs)->Unit(benchmark::kMicrosecond);

// "SPLine" is documented by VynMuscleShortestPath alone, so every table of
// its chain of 16 classes is searched.
void BM_LookupDeepChain(benchmark::State& state) {
  Tables();
  const VynRuntimeClass* record = RuntimeClassOf(VynTypeTag<VynMuscleShortestPath>{});
  for (auto _ : state) {
    std::string_view text = LookupMemberDocumentation(record, "SPLine", MemberDocKind::ObjectMember);
    benchmark::DoNotOptimize(text);
  }
  state.counters["depth"] = record->Depth;
}
BENCHMARK(BM_LookupDeepChain);

}  // namespace
