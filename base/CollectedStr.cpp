#include "base/CollectedStr.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A big model interns a million names and more. Memory of that size is asked
// for in whole large pages with a hint to back it by them: the lookups land
// at random in the slot table, and a small-page miss costs more than the
// lookup itself.
constexpr size_t kLargePage = size_t{2} << 20;

struct PagesDeleter {
  void operator()(std::byte* block) const { std::free(block); }
};
using Pages = std::unique_ptr<std::byte[], PagesDeleter>;

// Memory of at least bytes, rounded up to whole large pages once it reaches
// one; zeroed when asked.
Pages AllocatePages(size_t bytes, bool zeroed) {
  const size_t alignment = bytes >= kLargePage ? kLargePage : alignof(std::max_align_t);
  bytes = (bytes + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, bytes);
  if (!block) throw std::bad_alloc();
  if (alignment == kLargePage) ::madvise(block, bytes, MADV_HUGEPAGE);
  if (zeroed) std::memset(block, 0, bytes);
  return Pages(static_cast<std::byte*>(block));
}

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

static_assert(std::is_trivially_copyable_v<Slot>, "an empty slot is all zero bytes");

// A power-of-two array of empty slots.
class SlotTable {
 public:
  explicit SlotTable(size_t size) : pages_(AllocatePages(size * sizeof(Slot), true)), size_(size) {}
  size_t size() const { return size_; }
  Slot& operator[](size_t i) { return reinterpret_cast<Slot*>(pages_.get())[i]; }
  Slot* begin() { return &(*this)[0]; }
  Slot* end() { return begin() + size_; }
  void swap(SlotTable& other) {
    std::swap(pages_, other.pages_);
    std::swap(size_, other.size_);
  }

 private:
  Pages pages_;
  size_t size_;
};

// Bump allocator for entries; blocks are never freed or moved.
class Arena {
 public:
  void* Allocate(size_t size) {
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (size > kBlockSize / 4) return blocks_.emplace_back(AllocatePages(size, false)).get();
    if (used_ + size > kBlockSize || blocks_.empty()) {
      current_ = blocks_.emplace_back(AllocatePages(kBlockSize, false)).get();
      used_ = 0;
    }
    void* p = current_ + used_;
    used_ += size;
    return p;
  }

 private:
  static constexpr size_t kBlockSize = kLargePage;
  std::vector<Pages> blocks_;
  std::byte* current_ = nullptr;
  size_t used_ = 0;
};

}  // namespace

// Open-addressing table of hash and entry; entries never move, only the slot
// array grows.
struct CollectedStrPool {
  SlotTable slots{1024};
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
    SlotTable bigger(slots.size() * 2);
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
      if (e->master.Length() == text.size() && (text.empty() || std::memcmp(TextOf(e), text.data(), text.size()) == 0))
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
