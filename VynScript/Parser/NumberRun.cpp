/*
 * Packs the numbers of a long list into compact items and rebuilds full tokens from them on
 * demand. Append keeps three records in step: the chunked items, a flag per number telling integer
 * from float, and the places where the line changes. MakeToken and MakeComma put a token together
 * from these, deriving its place in the stream from the index; GetToken and Lend use MakeToken to
 * fill tokens that the run owns.
 */
#include "VynScript/Parser/NumberRun.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "VynScript/Parser/BlockCache.h"
#include "VynScript/Parser/TokenCodes.h"

namespace {

// The large chunks of deleted runs: a long literal costs more in fresh pages
// than in reading its numbers.
using ChunkCache = ABlockCache<struct NumberRunChunkTag, 32>;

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
  // The chunks are full when the next index equals their joint capacity: two chunks hold 16 + 32 =
  // 48 items, so index 48 opens a third one of 64.
  if (index == capacity) {
    const uint32_t count = chunks_.size() < kDoublings ? (1u << kFirstChunkBits) << chunks_.size() : kLargestChunk;
    const size_t bytes = count * sizeof(Item);
    const bool large = count == kLargestChunk;
    void* chunk = large ? ChunkCache::Instance().Take() : nullptr;
    if (!chunk) chunk = std::malloc(bytes);
    if (!chunk) throw std::bad_alloc();
    // A chunk of the largest size is marked large even when malloc supplied it, so it too ends up
    // in the cache.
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
    // A deque leaves its elements in place when it grows at the end, so pointers handed out
    // earlier stay valid.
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

// The token must come from Lend, not GetToken: the next Lend overwrites it with another number.
void ANumberRun::GiveBack(AToken* token) { spareTokens_.push_back(token); }
