#include "VynScript/Parser/Expression3Gen.h"

#include <algorithm>

#include "VynScript/Parser/AData.h"
#include "base/Check.h"

namespace {

// Blocks grow from 4 KB to 256 KB: a small parser (a value typed by the
// user) keeps little, a model's parser few blocks.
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
  for (ABlock& block : blocks_) {
    for (size_t at = 0; at < block.used;) {
      auto* node = reinterpret_cast<AExpression3Gen*>(block.bytes.get() + at);
      const size_t bytes = node->roomBytes_;
      OSMIRA_DEMAND(bytes >= sizeof(AExpression3Gen), "a room of the expression pool knows its size");
      node->~AExpression3Gen();
      at += bytes;
    }
  }
  blocks_.clear();
  placedCount_ = 0;
  pending_ = nullptr;
}

void* AExpressionPool::Allocate(size_t bytes) {
  bytes = RoundUp(std::max(bytes, sizeof(AVacantRoom)));
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
    const size_t size =
        std::max(bytes, blocks_.empty() ? kFirstBlockBytes : std::min(2 * blocks_.back().size, kLargestBlockBytes));
    blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size, 0});
  }
  ABlock& block = blocks_.back();
  pending_ = block.bytes.get() + block.used;
  pendingBytes_ = bytes;
  block.used += bytes;
  return pending_;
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
  ABlock& block = blocks_.back();
  if (at + pendingBytes_ == block.bytes.get() + block.used)
    block.used -= pendingBytes_;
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
  ABlock& block = blocks_.back();
  if (at + bytes == block.bytes.get() + block.used)
    block.used -= bytes;
  else
    Vacate(at, bytes);
}

AExpression3Gen::AExpression3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token)
    : scope_(scope), token_(token) {
  if (pool) pool->Add(this);
}

AExpression3Gen::~AExpression3Gen() {
  if (ownsResult_) delete result_;
}

void AExpression3Gen::SetOwnedResult(std::unique_ptr<AData> data) {
  if (ownsResult_) delete result_;
  result_ = data.release();
  ownsResult_ = true;
}

void AExpression3Gen::SetLinkedResult(AData* data) {
  if (ownsResult_) delete result_;
  result_ = data;
  ownsResult_ = false;
}
