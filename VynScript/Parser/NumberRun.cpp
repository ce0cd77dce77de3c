#include "VynScript/Parser/NumberRun.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "VynScript/Parser/TokenCodes.h"

namespace {

// Large chunks of runs that were deleted. Faulting in fresh pages costs a
// long literal more than reading its numbers, so the next load of the process
// (a reload replaces the model's parser) takes these first. At most
// kMaxChunks are kept, so a closed model leaves a bounded amount behind.
class ChunkCache {
 public:
  static ChunkCache& Instance() {
    // Never destroyed: parsers owned by static objects may be deleted at exit.
    static ChunkCache* cache = new ChunkCache;
    return *cache;
  }

  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (chunks_.empty()) return nullptr;
    void* chunk = chunks_.back();
    chunks_.pop_back();
    return chunk;
  }

  void Give(void* chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (chunks_.size() < kMaxChunks) {
        chunks_.push_back(chunk);
        return;
      }
    }
    std::free(chunk);
  }

 private:
  static constexpr size_t kMaxChunks = 32;
  std::mutex mutex_;
  std::vector<void*> chunks_;
};

}  // namespace

ANumberRun::ANumberRun(ACollectedStr* file, int32_t firstSequence) : file_(file), firstSequence_(firstSequence) {}

void ANumberRun::Append(const AToken& number) {
  const bool integer = number.GetCode() == kTokInteger;
  Item item{&number.UpdText(), {}};
  if (integer)
    item.value.i = number.GetIntValue();
  else
    item.value.d = number.GetFloatValue();
  const uint32_t index = size_;
  const uint32_t capacity = static_cast<uint32_t>(chunks_.size()) < kDoublings
                                ? (1u << kFirstChunkBits) * ((1u << chunks_.size()) - 1)
                                : kInDoublings + (static_cast<uint32_t>(chunks_.size()) - kDoublings) * kLargestChunk;
  if (index == capacity) {
    const uint32_t count = chunks_.size() < kDoublings ? (1u << kFirstChunkBits) << chunks_.size() : kLargestChunk;
    const size_t bytes = count * sizeof(Item);
    const bool large = count == kLargestChunk;
    void* chunk = large ? ChunkCache::Instance().Take() : nullptr;
    if (!chunk) chunk = std::malloc(bytes);
    if (!chunk) throw std::bad_alloc();
    chunks_.emplace_back(static_cast<Item*>(chunk), ChunkFree{large});
  }
  const_cast<Item&>(At(index)) = item;
  ++size_;
  trailingComma_ = false;
  floats_.push_back(!integer);
  if (lines_.empty() || lines_.back().second != number.GetLine()) lines_.emplace_back(index, number.GetLine());
}

void ANumberRun::ChunkFree::operator()(Item* chunk) const {
  if (large)
    ChunkCache::Instance().Give(chunk);
  else
    std::free(chunk);
}

int32_t ANumberRun::GetLine(uint32_t i) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), i,
                                      [](uint32_t index, const auto& entry) { return index < entry.first; });
  return after == lines_.begin() ? -1 : std::prev(after)->second;
}

int32_t ANumberRun::GetLastSequenceNumber() const { return GetSequenceNumber(Size() - 1) + (trailingComma_ ? 1 : 0); }

void ANumberRun::MakeToken(uint32_t i, AToken& token) const {
  token = AToken(IsInteger(i) ? kTokInteger : kTokFloat, At(i).text, file_, GetLine(i));
  token.MakeStreamToken(GetSequenceNumber(i));
  if (IsInteger(i))
    token.SetIntValue(GetIntValue(i));
  else
    token.SetFloatValue(GetFloatValue(i));
}

void ANumberRun::MakeComma(uint32_t i, AToken& token) const {
  static ACollectedStr* const text = &ACollectedStr::Get(",");
  token = AToken(',', text, file_, GetLine(i));
  token.MakeStreamToken(GetSequenceNumber(i) + 1);
}

const AToken* ANumberRun::GetToken(uint32_t i) {
  auto [it, fresh] = kept_.try_emplace(i, nullptr);
  if (fresh) {
    AToken& token = tokens_.emplace_back();
    MakeToken(i, token);
    it->second = &token;
  }
  return it->second;
}

AToken* ANumberRun::Lend(uint32_t i) {
  AToken* token = nullptr;
  if (spareTokens_.empty()) {
    token = &tokens_.emplace_back();
  } else {
    token = spareTokens_.back();
    spareTokens_.pop_back();
  }
  MakeToken(i, *token);
  return token;
}

void ANumberRun::GiveBack(AToken* token) { spareTokens_.push_back(token); }
