// Layers over large models. Resolving: 200 layers in a DAG over 100,000
// objects (100 leaf layers of 1,000 objects each, and 100 layers each taking
// the previous one and one leaf), against inserting the same pointers,
// duplicates included, into fresh std::unordered_sets; target: at most 2
// times. Filling the global layers: one walk of a 100,000-object tree for
// all sixteen kinds, against a plain depth-first walk with one is-a test per
// object; target: at most 1.5 times. The objects are folders stamped with
// the model library's class records: the walk reads nothing else of them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynFolder.h"
#include "VynStd/GlobalLayerFill.h"
#include "VynStd/SystemValuesViews.h"
#include "bench/BenchRepeats.h"

namespace {

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

void SetPointers(VynObjectPtrArray* array, const std::vector<VynObject*>& objects) {
  const int32_t dimensions[] = {static_cast<int32_t>(objects.size()), -2};
  array->GetData()->SetDimensions(dimensions);
  for (size_t i = 0; i < objects.size(); ++i)
    array->GetData()->SetAt(TObjectPtrData{objects[i], nullptr}, static_cast<int>(i));
}

// 100 leaf layers of 1,000 objects; layer 100 + k takes layer 99 + k (none
// for k = 0) and leaf k, so the top layer reaches every object.
struct ALayerDag {
  ALayerDag() : root(nullptr, ACollectedStr::Get("Main"), Attributes()) {
    auto* objects = new VynFolder(&root, ACollectedStr::Get("Objects"), Attributes());
    std::vector<VynObject*> all;
    for (int i = 0; i < 100000; ++i)
      all.push_back(new VynFolder(objects, ACollectedStr(("o" + std::to_string(i)).c_str()), Attributes()));
    for (int i = 0; i < 200; ++i) {
      layers.push_back(new VynObjectLayer(&root, ACollectedStr(("L" + std::to_string(i)).c_str()), Attributes()));
      layers.back()->SetRuntimeClass(VynObjectLayer::RuntimeClass());
    }
    for (int k = 0; k < 100; ++k) {
      SetPointers(layers[k]->GetObjects(),
                  std::vector<VynObject*>(all.begin() + 1000 * k, all.begin() + 1000 * (k + 1)));
      std::vector<VynObject*> subLayers{layers[k]};
      if (k > 0) subLayers.insert(subLayers.begin(), layers[99 + k]);
      SetPointers(layers[100 + k]->GetLayers(), subLayers);
    }
  }
  VynFolder root;
  std::vector<VynObjectLayer*> layers;
};

void BM_ResolveLayerDag(benchmark::State& state) {
  StartModelLibProgram();
  ALayerDag dag;
  for (auto _ : state) benchmark::DoNotOptimize(dag.layers.back()->GetLayerObjects());
  state.counters["objects"] = static_cast<double>(dag.layers.back()->GetResolvedObjects().size());
}
BENCHMARK(BM_ResolveLayerDag)->Unit(benchmark::kMillisecond);

// The first call on a fresh model, as after a load: every layer's set is
// made and sized for the first time.
void BM_ResolveLayerDagFirstCall(benchmark::State& state) {
  StartModelLibProgram();
  for (auto _ : state) {
    state.PauseTiming();
    auto dag = std::make_unique<ALayerDag>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(dag->layers.back()->GetLayerObjects());
    state.PauseTiming();
    dag.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResolveLayerDagFirstCall)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

// The pointers each layer's resolution inserts, in order, into a fresh set.
void BM_InsertSamePointers(benchmark::State& state) {
  StartModelLibProgram();
  ALayerDag dag;
  dag.layers.back()->GetLayerObjects();
  std::vector<std::vector<VynObject*>> inserts;
  for (int k = 0; k < 100; ++k) {
    const AObjectPtrData* data = dag.layers[k]->GetObjects()->GetData();
    std::vector<VynObject*>& leaf = inserts.emplace_back();
    for (int i = 0; i < data->GetNumberOfElements(); ++i) leaf.push_back(data->At(i).object);
  }
  for (int k = 0; k < 100; ++k) {
    std::vector<VynObject*>& layer = inserts.emplace_back();
    if (k > 0) {
      const AObjectSet& previous = dag.layers[99 + k]->GetResolvedObjects();
      layer.assign(previous.begin(), previous.end());
    }
    const AObjectSet& leaf = dag.layers[k]->GetResolvedObjects();
    layer.insert(layer.end(), leaf.begin(), leaf.end());
  }
  for (auto _ : state) {
    for (const std::vector<VynObject*>& pointers : inserts) {
      std::unordered_set<VynObject*> set;
      set.insert(pointers.begin(), pointers.end());
      benchmark::DoNotOptimize(set.size());
    }
  }
}
BENCHMARK(BM_InsertSamePointers)->Unit(benchmark::kMillisecond);

// A model of 100,000 objects: 1,000 folders of 99 members each, the members
// stamped in turn as segments, via-point muscles, general muscles,
// ligaments, 3-D forces, joints, drivers and plain folders.
struct AModelTree {
  AModelTree() : root(nullptr, ACollectedStr::Get("Main"), Attributes()) {
    const ALibraryRegistry& registry = ALibraryRegistry::Instance();
    std::vector<const VynRuntimeClass*> classes;
    for (const char* name : {"VynSeg", "VynViaPointMuscle", "VynGeneralMuscle", "VynLigament", "VynForce3D",
                             "VynStdJoint", "VynKinEqSimpleDriver", "VynFolder"})
      classes.push_back(ALibraryRegistry::Find(registry.GetDeclarable(), name));
    root.SetRuntimeClass(VynFolder::RuntimeClass());
    for (int f = 0; f < 1000; ++f) {
      auto* folder = new VynFolder(&root, ACollectedStr(("F" + std::to_string(f)).c_str()), Attributes());
      folder->SetRuntimeClass(VynFolder::RuntimeClass());
      for (int m = 0; m < 99; ++m) {
        auto* member = new VynFolder(folder, ACollectedStr(("m" + std::to_string(m)).c_str()), Attributes());
        member->SetRuntimeClass(classes[(f + m) % classes.size()]);
      }
    }
    global = std::make_unique<VynFolder>(nullptr, ACollectedStr::Get("Layers"), Attributes());
    for (int kind = 0; kind < 16; ++kind) {
      auto* layer =
          new VynObjectLayerGlobals(global.get(), ACollectedStr(("G" + std::to_string(kind)).c_str()), Attributes());
      layer->SetKind(kind);
      layers.push_back(layer);
    }
  }
  VynFolder root;
  std::unique_ptr<VynFolder> global;
  std::vector<VynObjectLayerGlobals*> layers;
};

void BM_FillGlobalLayers(benchmark::State& state) {
  StartModelLibProgram();
  AModelTree tree;
  for (auto _ : state) globallayers::FillGlobalLayers(tree.layers, &tree.root);
  state.counters["muscles"] = tree.layers[0]->GetObjects()->GetData()->GetNumberOfElements();
}
BENCHMARK(BM_FillGlobalLayers)->Unit(benchmark::kMillisecond);

void PlainWalk(VynObject* object, const VynRuntimeClass* record, std::vector<VynObject*>& taken) {
  if (object->IsKindOf(record)) taken.push_back(object);
  if (!object->IsFolder()) return;
  for (VynObject* member : static_cast<VynFolder*>(object)->GetMembers()) PlainWalk(member, record, taken);
}

void BM_PlainWalkOneTest(benchmark::State& state) {
  StartModelLibProgram();
  AModelTree tree;
  const VynRuntimeClass* muscle = ALibraryRegistry::Find(ALibraryRegistry::Instance().GetAbstract(), "VynMuscle");
  for (auto _ : state) {
    std::vector<VynObject*> taken;
    PlainWalk(&tree.root, muscle, taken);
    benchmark::DoNotOptimize(taken.data());
  }
}
BENCHMARK(BM_PlainWalkOneTest)->Unit(benchmark::kMillisecond);

}  // namespace
