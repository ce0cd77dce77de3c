// Looking up a member by name in a large folder, the linking step's hot path,
// side by side with a plain hash-map look-up of the same names (target: at
// most 3 times its cost), and the price of a scan for comparison.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "VynScript/VynFolder.h"

namespace {

AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

std::vector<std::string> MemberNames(int64_t count) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < count; ++i) names.push_back("Member" + std::to_string(i * 7919 % 100003));
  return names;
}

// The names are asked in a scattered order, so caches see no pattern.
std::vector<size_t> AskOrder(size_t count) {
  std::vector<size_t> order;
  for (size_t i = 0; i < count; ++i) order.push_back(i * 4099 % count);
  return order;
}

struct Folder {
  explicit Folder(const std::vector<std::string>& names) {
    for (const std::string& name : names) new VynFolder(&folder, ACollectedStr(name.c_str()), Attrs());
  }
  VynFolder folder{nullptr, ACollectedStr("Big"), Attrs()};
};

void BM_HashMapFind(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(state.range(0));
  std::unordered_map<std::string, VynObject*> map;
  for (const std::string& name : names) map.emplace(name, nullptr);
  const std::vector<size_t> order = AskOrder(names.size());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(names[order[i]]));
    if (++i == order.size()) i = 0;
  }
}
BENCHMARK(BM_HashMapFind)->Arg(10000);

// By interned name, as identifiers are linked.
void BM_FolderFindMemberByName(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(state.range(0));
  Folder big(names);
  std::vector<ACollectedStr> interned;
  for (const std::string& name : names) interned.emplace_back(name.c_str());
  const std::vector<size_t> order = AskOrder(names.size());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(big.folder.FindMemberByName(interned[order[i]]));
    if (++i == order.size()) i = 0;
  }
}
BENCHMARK(BM_FolderFindMemberByName)->Arg(10000)->Arg(16);

// By text, as dotted names are resolved.
void BM_FolderFindMember(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(state.range(0));
  Folder big(names);
  const std::vector<size_t> order = AskOrder(names.size());
  size_t i = 0;
  for (auto _ : state) {
    const std::string& name = names[order[i]];
    benchmark::DoNotOptimize(big.folder.FindMember(name.data(), name.size()));
    if (++i == order.size()) i = 0;
  }
}
BENCHMARK(BM_FolderFindMember)->Arg(10000);

// What every look-up would cost without the index: a scan of the members.
void BM_ScanMembers(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(state.range(0));
  Folder big(names);
  std::vector<ACollectedStr> interned;
  for (const std::string& name : names) interned.emplace_back(name.c_str());
  const std::vector<size_t> order = AskOrder(names.size());
  size_t i = 0;
  for (auto _ : state) {
    const ACollectedStr& name = interned[order[i]];
    VynObject* found = nullptr;
    for (VynObject* member : big.folder.GetMembers())
      if (member->GetName() == name) {
        found = member;
        break;
      }
    benchmark::DoNotOptimize(found);
    if (++i == order.size()) i = 0;
  }
}
BENCHMARK(BM_ScanMembers)->Arg(10000);

// Declaring a large folder and then linking every name once: construction
// interleaved with look-ups, as a load does.
void BM_BuildAndLinkFolder(benchmark::State& state) {
  const std::vector<std::string> names = MemberNames(state.range(0));
  for (auto _ : state) {
    Folder big(names);
    for (const std::string& name : names) benchmark::DoNotOptimize(big.folder.FindMember(name.data(), name.size()));
  }
}
BENCHMARK(BM_BuildAndLinkFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
