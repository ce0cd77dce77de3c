/*
 * Collects the objects of a model tree into layers according to their runtime class.
 * FillGlobalLayers resolves each layer's kind to class records, gathers the layers in batches, and
 * for each batch walks the tree once and then stores the results. During the walk a class record
 * is turned into a bit mask with one bit per layer, so the class tests need not be repeated while
 * the record stays cached.
 */
#include "VynStd/GlobalLayerFill.h"

#include <array>
#include <string_view>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynFolder.h"
#include "VynStd/SystemValuesViews.h"

namespace globallayers {

namespace {

struct AKindRow {
  int32_t kind;
  std::vector<std::string_view> included;
  std::vector<std::string_view> excluded;
};

// An exclusion overrides an inclusion: kind 11 takes applied forces except muscles and ligaments.
// A kind without a row leaves its layer untouched.
const AKindRow kKinds[] = {
    {0, {"VynMuscle"}, {"VynGeneralMuscle"}},
    {3, {"VynSeg"}, {}},
    {5, {"VynJoint"}, {}},
    {6, {"VynLigament"}, {}},
    {8, {"VynForce"}, {}},
    {9, {"VynReacForce"}, {}},
    {11, {"VynAppliedForce"}, {"VynMuscle", "VynLigament"}},
    {14, {"VynKinEqDriver"}, {}},
};

// Searches the abstract classes first, then the declarable ones; the result is null when neither
// has the name.
const VynRuntimeClass* FindClass(std::string_view name) {
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  if (const VynRuntimeClass* record = ALibraryRegistry::Find(registry.GetAbstract(), name)) return record;
  return ALibraryRegistry::Find(registry.GetDeclarable(), name);
}

// What one walk fills: up to 64 layers, each with its classes, and a small
// direct-mapped cache from a class record to the layers that take it, so
// that most objects cost one lookup whatever the number of layers.
class AFillWalk {
 public:
  // The three vectors stay parallel, and a layer's index is also its mask bit. Add every layer
  // before Walk, since cached masks do not cover later ones.
  void Add(VynObjectLayerGlobals* layer, AKindClasses classes) {
    layers_.push_back(layer);
    classes_.push_back(std::move(classes));
    taken_.emplace_back();
  }
  size_t Size() const { return layers_.size(); }

  void Walk(VynObject* object) {
    Test(object);
    if (object->IsFolder()) WalkMembers(static_cast<VynFolder*>(object));
  }

  // A layer that matched nothing is still written, which replaces its former content with an empty
  // list.
  void Store() {
    for (size_t i = 0; i < layers_.size(); ++i) {
      AObjectPtrData* data = layers_[i]->GetObjects()->GetData();
      const int32_t dimensions[] = {static_cast<int32_t>(taken_[i].size()), -2};
      data->SetDimensions(dimensions);
      for (size_t k = 0; k < taken_[i].size(); ++k)
        data->SetAt(TObjectPtrData{taken_[i][k], nullptr}, static_cast<int>(k));
    }
  }

 private:
  struct ACacheEntry {
    const VynRuntimeClass* record = nullptr;
    uint64_t mask = 0;
  };

  void WalkMembers(VynFolder* folder) {
    for (VynObject* member : folder->GetMembers()) {
      if (member == nullptr) continue;
      Test(member);
      if (member->IsFolder()) WalkMembers(static_cast<VynFolder*>(member));
    }
  }

  void Test(VynObject* object) {
    const VynRuntimeClass* record = object->GetRuntimeClass();
    if (record == nullptr) return;
    // Bit i stands for layer i: mask 5 appends the object to layers 0 and 2.
    uint64_t mask = MaskOf(record);
    for (size_t i = 0; mask != 0; ++i, mask >>= 1)
      if (mask & 1u) taken_[i].push_back(object);
  }

  uint64_t MaskOf(const VynRuntimeClass* record) {
    // Records that share a slot overwrite each other, which costs a new computation but never
    // gives a wrong mask, because the record itself is compared.
    ACacheEntry& entry = cache_[(reinterpret_cast<uintptr_t>(record) >> 4) % cache_.size()];
    if (entry.record == record) return entry.mask;
    uint64_t mask = 0;
    for (size_t i = 0; i < classes_.size(); ++i)
      if (Takes(classes_[i], record)) mask |= uint64_t{1} << i;
    entry = {record, mask};
    return mask;
  }

  static bool Takes(const AKindClasses& classes, const VynRuntimeClass* record) {
    bool included = false;
    for (const VynRuntimeClass* base : classes.included) included = included || record->IsKindOf(base);
    if (!included) return false;
    for (const VynRuntimeClass* base : classes.excluded)
      if (record->IsKindOf(base)) return false;
    return true;
  }

  std::vector<VynObjectLayerGlobals*> layers_;
  std::vector<AKindClasses> classes_;
  std::vector<std::vector<VynObject*>> taken_;
  std::array<ACacheEntry, 64> cache_{};
};

}  // namespace

AKindClasses ClassesOfKind(int32_t kind) {
  AKindClasses classes;
  for (const AKindRow& row : kKinds) {
    // Rows of the same kind would add up, as the loop does not stop at the first match.
    if (row.kind != kind) continue;
    for (std::string_view name : row.included)
      if (const VynRuntimeClass* record = FindClass(name)) classes.included.push_back(record);
    for (std::string_view name : row.excluded)
      if (const VynRuntimeClass* record = FindClass(name)) classes.excluded.push_back(record);
  }
  return classes;
}

void FillGlobalLayers(std::span<VynObjectLayerGlobals* const> layers, VynFolder* root) {
  if (root == nullptr) return;
  constexpr size_t kPerWalk = 64;
  // The mask has 64 bits, hence the batches: 130 layers take up to three walks.
  for (size_t first = 0; first < layers.size(); first += kPerWalk) {
    AFillWalk walk;
    for (size_t i = first; i < layers.size() && i < first + kPerWalk; ++i) {
      AKindClasses classes = ClassesOfKind(layers[i]->GetKind());
      if (!classes.included.empty()) walk.Add(layers[i], std::move(classes));
    }
    if (walk.Size() == 0) continue;
    walk.Walk(root);
    walk.Store();
  }
}

}  // namespace globallayers
