#include "VynScript/Parser/Expression3Gen.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AlignedBlocks.h"
#include "base/Check.h"

namespace {

// Result blocks grow from 4 KB to 256 KB: a small parser (a value typed by
// the user) keeps little, a model's parser few blocks.
constexpr size_t kFirstBlockBytes = 4096;
constexpr size_t kLargestBlockBytes = 256 * 1024;
// Nodes hold words at most.
constexpr size_t kAlignment = alignof(void*);

size_t RoundUp(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

// Stands in a room whose node is gone, so the walk over a block finds the
// size of every room.
class AVacantRoom final : public AExpression3Gen {
 public:
  AVacantRoom() : AExpression3Gen(nullptr, nullptr, nullptr) {}
  void Print(std::ostream&) const override {}
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return kMomentNone; }
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}
};

}  // namespace

AExpressionPool::~AExpressionPool() { DestroyPlaced(); }

void AExpressionPool::Add(AExpression3Gen* node) {
  auto* at = reinterpret_cast<std::byte*>(node);
  if (pending_ && at >= pending_ && at < pending_ + pendingBytes_) {
    // The walk over a block reads each room's size through the node at the
    // room's start.
    OSMIRA_DEMAND(at == pending_, "an expression node starts its room");
    node->roomBytes_ = static_cast<uint32_t>(pendingBytes_);
    pending_ = nullptr;
    ++placedCount_;
    return;
  }
  nodes_.emplace_back(node);
}

void AExpressionPool::Clear() {
  DestroyPlaced();
  nodes_.clear();
}

void AExpressionPool::DestroyPlaced() {
  for (std::byte* block : blocks_) {
    for (size_t at = sizeof(ABlockHeader); at < HeaderOf(block).used;) {
      auto* node = reinterpret_cast<AExpression3Gen*>(block + at);
      const size_t bytes = node->roomBytes_;
      OSMIRA_DEMAND(bytes >= sizeof(AExpression3Gen), "a room of the expression pool knows its size");
      node->~AExpression3Gen();
      at += bytes;
    }
  }
  blocks_.clear();
  for (std::byte* region : regions_) std::free(region);
  regions_.clear();
  regionBytes_ = regionUsed_ = 0;
  // The nodes destroyed their results.
  resultBlocks_.clear();
  resultBlockBytes_ = resultUsed_ = 0;
  placedCount_ = 0;
  pending_ = nullptr;
}

void* AExpressionPool::Allocate(size_t bytes) {
  bytes = RoundUp(std::max(bytes, sizeof(AVacantRoom)));
  OSMIRA_DEMAND(bytes <= kBlockBytes - sizeof(ABlockHeader), "an expression node fits a block");
  if (blocks_.empty() || kBlockBytes - HeaderOf(blocks_.back()).used < bytes) {
    std::byte* block = VynParse::AddAlignedBlock(blocks_, regions_, regionBytes_, regionUsed_, kBlockBytes, 64);
    ::new (block) ABlockHeader{this, sizeof(ABlockHeader)};
  }
  ABlockHeader& header = HeaderOf(blocks_.back());
  pending_ = blocks_.back() + header.used;
  pendingBytes_ = bytes;
  header.used += bytes;
  return pending_;
}

void* AExpressionPool::AllocateResult(size_t bytes) {
  bytes = RoundUp(bytes);
  if (resultBlocks_.empty() || resultBlockBytes_ - resultUsed_ < bytes) {
    const size_t size =
        std::max(bytes, resultBlocks_.empty() ? kFirstBlockBytes : std::min(2 * resultBlockBytes_, kLargestBlockBytes));
    resultBlocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    resultBlockBytes_ = size;
    resultUsed_ = 0;
  }
  void* room = resultBlocks_.back().get() + resultUsed_;
  resultUsed_ += bytes;
  return room;
}

void AExpressionPool::Vacate(std::byte* room, size_t bytes) {
  auto* vacant = ::new (room) AVacantRoom;
  vacant->roomBytes_ = static_cast<uint32_t>(bytes);
}

void AExpressionPool::GiveBack(void* room) {
  auto* at = static_cast<std::byte*>(room);
  // A node registers from its base's constructor: when it did before its
  // own constructor threw, its parts are destroyed already.
  if (!pending_) --placedCount_;
  ABlockHeader& header = HeaderOf(blocks_.back());
  if (at + pendingBytes_ == blocks_.back() + header.used)
    header.used -= pendingBytes_;
  else
    Vacate(at, pendingBytes_);
  pending_ = nullptr;
}

void AExpressionPool::Discard(AExpression3Gen* node) {
  const size_t bytes = node->roomBytes_;
  if (bytes == 0) return;
  auto* at = reinterpret_cast<std::byte*>(node);
  node->~AExpression3Gen();
  --placedCount_;
  // A room that ends the last block's used part has nothing made after it.
  ABlockHeader& header = HeaderOf(blocks_.back());
  if (at + bytes == blocks_.back() + header.used)
    header.used -= bytes;
  else
    Vacate(at, bytes);
}

AExpression3Gen::AExpression3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token)
    : scope_(scope), token_(token) {
  if (pool) pool->Add(this);
}

AExpression3Gen::~AExpression3Gen() { DropResult(); }

void AExpression3Gen::DropResult() {
  if (!ownsResult_) return;
  if (placedResult_)
    result_->~AData();
  else
    delete result_;
  ownsResult_ = placedResult_ = false;
}

void AExpression3Gen::SetOwnedResult(std::unique_ptr<AData> data) {
  DropResult();
  result_ = data.release();
  ownsResult_ = true;
}

void AExpression3Gen::SetLinkedResult(AData* data) {
  DropResult();
  result_ = data;
}
