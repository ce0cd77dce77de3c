/*
 * Compares the current data of a value's dependencies with copies held in two parallel lists,
 * counts and snapshots, indexed like the dependency list. TakeSnapshot fills both and IsUnchanged
 * only reads them. The watched value is borrowed and must outlive the cache.
 */
#include "VynScript/Parser/DependencyCache.h"

#include <cstring>
#include <span>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"

namespace {

const AData* DataOf(const VynValue* value) { return value ? value->GetData() : nullptr; }

// Numbers compare raw, so a changed bit pattern counts as a change. Strings
// carry handles whose bytes differ for equal texts, and file records hold
// such handles too: those compare element by element.
bool SameElements(const AData& snapshot, const AData& current) {
  if (snapshot.GetTypeCode() != current.GetTypeCode()) return false;
  const TDataTypeCode code = current.GetTypeCode();
  if (code == kAFloatDataCode || code == kAIntDataCode) {
    const size_t bytes = static_cast<size_t>(current.GetNumberOfElements()) * current.GetElementSize();
    // The zero test keeps memcmp from being handed the element pointers of empty data, which might
    // be null.
    return bytes == 0 || std::memcmp(snapshot.GetElements(), current.GetElements(), bytes) == 0;
  }
  return snapshot.IsEqual(current);
}

}  // namespace

AValueDependencyCache::~AValueDependencyCache() = default;

bool AValueDependencyCache::IsUnchanged() const {
  const std::span<VynValue* const> dependencies = watched_->GetDependencies();
  if (dependencies.size() != counts_.size()) return false;
  for (size_t i = 0; i < dependencies.size(); ++i) {
    const AData* data = DataOf(dependencies[i]);
    if (!data) {
      if (counts_[i] != 0) return false;
      continue;
    }
    // The count alone cannot tell an entry without data from one with zero elements, as both store
    // 0; the missing snapshot marks the first.
    if (data->GetNumberOfElements() != counts_[i] || !snapshots_[i]) return false;
    if (!SameElements(*snapshots_[i], *data)) return false;
  }
  return true;
}

void AValueDependencyCache::TakeSnapshot() {
  const std::span<VynValue* const> dependencies = watched_->GetDependencies();
  // With unchanged counts, types and presence the existing copies are overwritten in place; any
  // difference rebuilds both lists.
  bool sameLayout = dependencies.size() == counts_.size();
  for (size_t i = 0; sameLayout && i < dependencies.size(); ++i) {
    const AData* data = DataOf(dependencies[i]);
    sameLayout = data ? snapshots_[i] && snapshots_[i]->GetTypeCode() == data->GetTypeCode() &&
                            data->GetNumberOfElements() == counts_[i]
                      : counts_[i] == 0;
  }
  if (sameLayout) {
    for (size_t i = 0; i < dependencies.size(); ++i)
      if (const AData* data = DataOf(dependencies[i])) snapshots_[i]->CopyFrom(*data);
    return;
  }
  counts_.clear();
  snapshots_.clear();
  for (const VynValue* dependency : dependencies) {
    const AData* data = DataOf(dependency);
    counts_.push_back(data ? data->GetNumberOfElements() : 0);
    std::unique_ptr<AData> copy;
    if (data) {
      copy = data->CreateEmpty();
      copy->CopyFrom(*data);
    }
    // A null is pushed for an entry without data, so that the indices of both lists stay in step.
    snapshots_.push_back(std::move(copy));
  }
}
