#pragma once
/// Large blocks that deleted parsers gave back, kept for the next load of the
/// process: faulting in fresh pages costs a load more than scanning does, and
/// a reload replaces the model's parser. At most kMaxBlocks are kept, so a
/// closed model leaves a bounded amount behind. Tag gives each kind of block
/// (all of one size) a cache of its own.

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

template <class Tag, size_t kMaxBlocks>
class ABlockCache {
 public:
  static ABlockCache& Instance() {
    // Never destroyed: parsers owned by static objects may be deleted at exit.
    static ABlockCache* cache = new ABlockCache;
    return *cache;
  }

  /// A kept block, or null when there is none.
  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blocks_.empty()) return nullptr;
    void* block = blocks_.back();
    blocks_.pop_back();
    return block;
  }

  /// Keeps a block taken from std::malloc, or frees it when the cache is full.
  void Give(void* block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (blocks_.size() < kMaxBlocks) {
        blocks_.push_back(block);
        return;
      }
    }
    std::free(block);
  }

 private:
  std::mutex mutex_;
  std::vector<void*> blocks_;
};
