#include "base/CollectedStr.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// One pool entry: the master handle, the text's length and its characters,
// side by side in one arena block, so a lookup touches one place.
struct PoolEntry {
  ACollectedStr master;
  // followed by: uint32_t length; char text[length + 1];
};

struct Slot {
  size_t hash = 0;
  PoolEntry* entry = nullptr;
};

// Bump allocator for entries; blocks are never freed or moved.
class Arena {
 public:
  void* Allocate(size_t size) {
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (size > kBlockSize / 4) return blocks_.emplace_back(new std::byte[size]).get();
    if (used_ + size > kBlockSize || blocks_.empty()) {
      current_ = blocks_.emplace_back(new std::byte[kBlockSize]).get();
      used_ = 0;
    }
    void* p = current_ + used_;
    used_ += size;
    return p;
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* current_ = nullptr;
  size_t used_ = 0;
};

}  // namespace

// Open-addressing table of hash and entry; entries never move, only the slot
// array grows.
struct CollectedStrPool {
  std::vector<Slot> slots = std::vector<Slot>(1024);
  size_t count = 0;
  Arena arena;
  std::mutex mutex;

  static CollectedStrPool& Instance() {
    // Never destroyed: handles held by static objects of other units may be
    // read while the process exits.
    static CollectedStrPool* pool = new CollectedStrPool;
    return *pool;
  }

  static const char* TextOf(const PoolEntry* e) {
    return reinterpret_cast<const char*>(e) + sizeof(PoolEntry) + sizeof(uint32_t);
  }

  PoolEntry* NewEntry(std::string_view text) {
    void* memory = arena.Allocate(sizeof(PoolEntry) + sizeof(uint32_t) + text.size() + 1);
    char* lengthAt = static_cast<char*>(memory) + sizeof(PoolEntry);
    const uint32_t length = static_cast<uint32_t>(text.size());
    std::memcpy(lengthAt, &length, sizeof length);
    char* chars = lengthAt + sizeof length;
    if (!text.empty()) std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    auto* entry = new (memory) PoolEntry{ACollectedStr(ACollectedStr::PoolTag{}, chars)};
    return entry;
  }

  void Grow() {
    std::vector<Slot> bigger(slots.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const Slot& s : slots) {
      if (!s.entry) continue;
      size_t i = s.hash & mask;
      while (bigger[i].entry) i = (i + 1) & mask;
      bigger[i] = s;
    }
    slots.swap(bigger);
  }

  ACollectedStr& Intern(std::string_view text) {
    const size_t hash = std::hash<std::string_view>()(text);
    std::lock_guard<std::mutex> lock(mutex);
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (; slots[i].entry; i = (i + 1) & mask) {
      if (slots[i].hash != hash) continue;
      PoolEntry* e = slots[i].entry;
      if (e->master.Length() == text.size() &&
          (text.empty() || std::memcmp(TextOf(e), text.data(), text.size()) == 0))
        return e->master;
    }
    PoolEntry* e = NewEntry(text);
    e->master.master_ = &e->master;
    slots[i] = {hash, e};
    if (++count * 2 > slots.size()) Grow();
    return e->master;
  }
};

ACollectedStr& ACollectedStr::Get(const char* text) {
  return CollectedStrPool::Instance().Intern(text ? std::string_view(text) : std::string_view());
}

ACollectedStr& ACollectedStr::Get(std::string_view text) { return CollectedStrPool::Instance().Intern(text); }

const ACollectedStr& ACollectedStr::GetEmpty() {
  static const ACollectedStr* empty = new ACollectedStr(Get(std::string_view()));
  return *empty;
}

ACollectedStr ACollectedStr::Concat(ACollectedStr first, ACollectedStr second) {
  std::string joined;
  joined.reserve(first.Length() + second.Length());
  joined.append(first.Str()).append(second.Str());
  return Get(std::string_view(joined));
}
