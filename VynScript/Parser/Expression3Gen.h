#pragma once
/// The node of an expression tree: every value a model assigns has one tree
/// of these as its defining expression. A node knows the token it stands
/// for, the scope it was written in and the data its evaluation produced;
/// the concrete node kinds (literals, identifiers, operators, vectors,
/// function calls, assignments) are in ExpressionNodes.h.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "VynScript/Parser/EvalMomentCodes.h"
#include "VynScript/Parser/ExpressionScope.h"

class AData;
class AExpression3Gen;
class AToken;
class VynObject;
class VynValue;

/// What made an expression late, as GetEvaluationMoment reports it. The kind
/// is kNone while nothing was named.
struct AEvalReason {
  enum Kind : int32_t { kNone = 0, kOwnValue = 1, kFunction = 2, kReferencedObject = 3 };
  VynObject* object = nullptr;
  int32_t kind = kNone;
};

/// The moments the nodes answer for "not computed" and "none".
inline constexpr TEvaluationMoment kMomentNotComputed = AEvalMomentCodes::NotDefined;
inline constexpr TEvaluationMoment kMomentNone = AEvalMomentCodes::NotDefinedDemand;

/// The nodes made by one parser object (the model parser or the
/// modified-value loader). Nodes register here when made and are deleted
/// together when the parser cleans up; parents never delete their children.
///
/// A model makes millions of small nodes, so a node may also be made in the
/// pool's own blocks (Make): no heap block and no owner pointer of its own
/// each.
class AExpressionPool {
 public:
  AExpressionPool() = default;
  AExpressionPool(const AExpressionPool&) = delete;
  AExpressionPool& operator=(const AExpressionPool&) = delete;
  ~AExpressionPool();

  /// Registers a node: one made in the room Allocate gave last stays there;
  /// any other the pool deletes.
  void Add(AExpression3Gen* node);
  /// Deletes every node made so far.
  void Clear();
  size_t GetCount() const { return nodes_.size() + placedCount_; }

  /// A node of class T made in the pool's room: T's constructor takes the
  /// pool first, then args.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    static_assert(alignof(T) <= alignof(void*));
    void* room = Allocate(sizeof(T));
    try {
      return ::new (room) T(this, std::forward<Args>(args)...);
    } catch (...) {
      GiveBack(room);
      throw;
    }
  }
  /// Destroys a node made in the pool's room that the grammar had no use
  /// for. The newest node gives its room back. Nothing is done for a node
  /// made elsewhere.
  void Discard(AExpression3Gen* node);

  /// The pool a node was made in by Make; the node knows whether it was.
  static AExpressionPool& Of(const AExpression3Gen* node) {
    const auto block = reinterpret_cast<uintptr_t>(node) & ~(uintptr_t{kBlockBytes} - 1);
    return *reinterpret_cast<const ABlockHeader*>(block)->pool;
  }
  /// Room for the result data of one of the pool's nodes, which destroys the
  /// data; the room goes with the pool.
  void* AllocateResult(size_t bytes);

 private:
  /// The blocks hold nodes one after the other, each knowing the size of its
  /// room, so the pool walks them without a list of its own. A room whose
  /// node is gone holds a vacant node. Blocks are aligned to their size and
  /// begin with this header: a node finds its pool from its own address.
  static constexpr size_t kBlockBytes = size_t{16} << 10;
  struct ABlockHeader {
    AExpressionPool* pool;
    size_t used;
  };
  static ABlockHeader& HeaderOf(std::byte* block) { return *reinterpret_cast<ABlockHeader*>(block); }
  void* Allocate(size_t bytes);
  /// Forgets a node whose construction in room threw.
  void GiveBack(void* room);
  /// Puts a vacant node into the room, which nothing holds now.
  void Vacate(std::byte* room, size_t bytes);
  void DestroyPlaced();

  std::vector<std::unique_ptr<AExpression3Gen>> nodes_;
  std::vector<std::byte*> blocks_;
  /// The blocks are cut from regions that grow from one block to 64: an
  /// aligned allocation leaves a gap before it, which one per block would
  /// multiply.
  std::vector<std::byte*> regions_;
  size_t regionBytes_ = 0;
  size_t regionUsed_ = 0;
  /// The rooms of result data, kept apart from the walked node blocks.
  std::vector<std::unique_ptr<std::byte[]>> resultBlocks_;
  size_t resultBlockBytes_ = 0;
  size_t resultUsed_ = 0;
  size_t placedCount_ = 0;
  std::byte* pending_ = nullptr;
  size_t pendingBytes_ = 0;
};

/// Abstract node of an expression tree. The virtual operations are, in
/// order: a reserved no-op, Print, GetEvaluationMoment, GetFunctionMoment,
/// EvaluatePreprocessor, Evaluate, LinkIds, LookUpDependencies,
/// CircularReferenceCheck and the three kind tests.
class AExpression3Gen {
 public:
  /// Registers the node in pool, which then owns it (null: the caller owns
  /// it). scope is the owner scope, token the token the node stands for.
  AExpression3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token);
  AExpression3Gen(const AExpression3Gen&) = delete;
  AExpression3Gen& operator=(const AExpression3Gen&) = delete;
  /// Deletes the result data when the node owns it.
  virtual ~AExpression3Gen();

  /// Reserved; does nothing in every node kind.
  virtual void Reserved() {}
  /// Writes the expression as model text.
  virtual void Print(std::ostream& os) const = 0;
  /// The earliest moment at which the expression can be evaluated; fills
  /// reason with what decided it. moment is passed through to the values.
  virtual TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) = 0;
  /// The latest moment function calls impose on the value defined by the
  /// expression; kMomentNone when there is no function call.
  virtual TEvaluationMoment GetFunctionMoment() const { return kMomentNone; }
  /// Evaluates at parse time, before identifiers are linked.
  virtual void EvaluatePreprocessor() {}
  /// Evaluates into the result data for the moment. once and moment pass on
  /// to every value read; relink matters to assignments only. Throws the user
  /// messages of the operators and of the values read.
  virtual void Evaluate(TEvaluationMoment moment, bool once, bool relink) = 0;
  /// Links the written names to objects; a tolerant call leaves names that
  /// designate nothing unlinked instead of reporting them.
  virtual void LinkIds(bool tolerant) { (void)tolerant; }
  /// Adds every value the expression reads to value's dependency list.
  virtual void LookUpDependencies(VynValue* value) = 0;
  /// Continues the circular check of the values into the values read. The
  /// chain's head (its last entry) is the value whose expression is walked;
  /// with counting, each value read becomes a dependency of the head; with
  /// skipUnlinked, names never linked are passed over.
  virtual void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) = 0;
  virtual bool IsTerminalValue() const { return false; }
  virtual bool IsIdRef() const { return false; }
  virtual bool IsIndexOperation() const { return false; }

  const AExpressionScope* GetScope() const { return scope_; }
  const AToken* GetToken() const { return token_; }
  /// The data the last evaluation or linking produced; null before.
  AData* GetResult() const { return result_; }
  /// Result data the node made for itself (the operator kernels make it on
  /// the first evaluation) and deletes with itself.
  void SetOwnedResult(std::unique_ptr<AData> data);
  /// New result data of class Data, made for the node: in its pool's room
  /// when the node lives in a pool (a model has hundreds of thousands of
  /// operator results, each a heap block of its own otherwise).
  template <class Data>
  Data* MakeOwnedResult() {
    static_assert(alignof(Data) <= alignof(void*));
    if (roomBytes_ == 0) {
      SetOwnedResult(std::make_unique<Data>(this));
      return static_cast<Data*>(result_);
    }
    Data* data = ::new (AExpressionPool::Of(this).AllocateResult(sizeof(Data))) Data(this);
    DropResult();
    result_ = data;
    ownsResult_ = true;
    placedResult_ = true;
    return data;
  }

 protected:
  /// Result data that belongs to a value (identifiers, assignments).
  void SetLinkedResult(AData* data);
  bool OwnsResult() const { return ownsResult_; }

 private:
  /// Destroys owned result data.
  void DropResult();

  const AExpressionScope* scope_;
  const AToken* token_;
  AData* result_ = nullptr;
  bool ownsResult_ = false;
  /// The owned result lives in the pool's room.
  bool placedResult_ = false;
  /// The size of the room a pool made the node in; 0 elsewhere.
  uint32_t roomBytes_ = 0;
  friend class AExpressionPool;
};
