#include "mech/LargeArrayAllocator.h"

#include <mutex>

#include "base/AddressPoison.h"

namespace AMech::detail {
namespace {

struct KeptBlock {
  void* block;
  size_t bytes;
};

// Oldest first; a handful of blocks at most, so a plain scan serves.
struct Kept {
  std::mutex mutex;
  std::vector<KeptBlock> blocks;
  size_t bytes = 0;
};

Kept& TheKept() {
  static Kept* kept = new Kept;  // never destroyed: arrays may be freed during exit
  return *kept;
}

}  // namespace

void* LargeBlockCache::Take(size_t bytes) noexcept {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  auto best = kept.blocks.end();
  for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it)
    if (it->bytes >= bytes && it->bytes / 2 <= bytes && (best == kept.blocks.end() || it->bytes < best->bytes))
      best = it;
  if (best == kept.blocks.end()) return nullptr;
  void* block = best->block;
  // A kept block is poisoned while kept: the sanitised build still finds a
  // use of an array after it was freed.
  osmira::UnpoisonRegion(block, best->bytes);
  kept.bytes -= best->bytes;
  kept.blocks.erase(best);
  return block;
}

void LargeBlockCache::Keep(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLimit) {
    std::free(block);
    return;
  }
  Kept& kept = TheKept();
  std::vector<void*> released;
  {
    std::lock_guard<std::mutex> lock(kept.mutex);
    try {
      kept.blocks.push_back({block, bytes});
      osmira::PoisonRegion(block, bytes);
    } catch (...) {
      released.push_back(block);  // no room to note it: given back
      bytes = 0;
    }
    kept.bytes += bytes;
    size_t drop = 0;
    while (kept.bytes > kLimit && drop < kept.blocks.size()) kept.bytes -= kept.blocks[drop++].bytes;
    for (size_t i = 0; i < drop; ++i) {
      osmira::UnpoisonRegion(kept.blocks[i].block, kept.blocks[i].bytes);
      std::free(kept.blocks[i].block);
    }
    kept.blocks.erase(kept.blocks.begin(), kept.blocks.begin() + std::ptrdiff_t(drop));
  }
  for (void* b : released) std::free(b);
}

size_t LargeBlockCache::KeptBytes() noexcept {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  return kept.bytes;
}

void LargeBlockCache::Release() noexcept {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  for (const KeptBlock& b : kept.blocks) {
    osmira::UnpoisonRegion(b.block, b.bytes);
    std::free(b.block);
  }
  kept.blocks.clear();
  kept.bytes = 0;
}

}  // namespace AMech::detail
