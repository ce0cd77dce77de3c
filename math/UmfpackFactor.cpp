// Sparse LU through UMFPACK; statuses instead of exceptions.
#include <SuiteSparse_config.h>
#include <umfpack.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "math/SparseFactor.h"

namespace AMath {

namespace {

/// The status of a numeric factorisation or a solve as an error value.
t_ErrVal StatusOf(int status) {
  if (status == UMFPACK_OK) return t_ErrVal();
  if (status == UMFPACK_ERROR_out_of_memory) return Err::InsufficientMemory();
  if (status == UMFPACK_WARNING_singular_matrix) return Err::SingularMatrix();
  return Err::UnspecifiedUmfpackError();
}

}  // namespace

namespace UMFPACK {

/// The blocks UMFPACK's factorisations of one object allocate. A numeric
/// factorisation on a kept analysis asks for the same sizes every time;
/// blocks it or an earlier factor freed are handed out again instead of
/// going back to malloc (the largest, the factors' space, is freshly mapped
/// memory on every call otherwise).
struct FactorObject::BlockPool {
  struct Block {
    void* data;
    size_t size;
    bool used;
  };
  std::vector<Block> blocks;

  ~BlockPool() {
    for (const Block& block : blocks) plainFree(block.data);
  }

  void* Allocate(size_t size) {
    Block* best = nullptr;
    for (Block& block : blocks)
      if (!block.used && block.size >= size && (!best || block.size < best->size)) best = &block;
    if (best) {
      best->used = true;
      return best->data;
    }
    void* data = plainMalloc(size ? size : 1);
    if (!data) return nullptr;
    blocks.push_back({data, size, true});
    return data;
  }
  Block* Find(void* data) {
    for (Block& block : blocks)
      if (block.data == data && block.used) return &block;
    return nullptr;
  }
  bool Release(void* data) {
    Block* block = Find(data);
    if (!block) return false;
    block->used = false;
    return true;
  }
  void* Resize(void* data, size_t size) {
    Block* block = Find(data);
    if (block && block->size >= size) return data;
    const size_t old = block ? block->size : 0;
    void* grown = Allocate(size);  // may move the records: block is not read after this
    if (!grown) return nullptr;
    if (old > 0) {
      std::memcpy(grown, data, old);
      Release(data);
    }
    return grown;
  }

  // SuiteSparse's allocation functions of the process. A thread routes
  // UMFPACK's blocks into a pool only while it factorises or frees through
  // an object; every other allocation (other threads, CHOLMOD, objects'
  // blocks made elsewhere) goes to the functions found at installation.
  static inline void* (*plainMalloc)(size_t) = nullptr;
  static inline void* (*plainCalloc)(size_t, size_t) = nullptr;
  static inline void* (*plainRealloc)(void*, size_t) = nullptr;
  static inline void (*plainFree)(void*) = nullptr;
  static inline thread_local BlockPool* active = nullptr;

  static void* Malloc(size_t size) { return active ? active->Allocate(size) : plainMalloc(size); }
  static void* Calloc(size_t count, size_t size) {
    if (!active) return plainCalloc(count, size);
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* data = active->Allocate(count * size);
    if (data) std::memset(data, 0, count * size);
    return data;
  }
  static void* Realloc(void* data, size_t size) {
    if (!data) return Malloc(size);
    if (active && active->Find(data)) return active->Resize(data, size);
    return plainRealloc(data, size);
  }
  static void Free(void* data) {
    if (!data) return;
    if (active && active->Release(data)) return;
    plainFree(data);
  }
  static void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
      plainMalloc = SuiteSparse_config.malloc_func ? SuiteSparse_config.malloc_func : std::malloc;
      plainCalloc = SuiteSparse_config.calloc_func ? SuiteSparse_config.calloc_func : std::calloc;
      plainRealloc = SuiteSparse_config.realloc_func ? SuiteSparse_config.realloc_func : std::realloc;
      plainFree = SuiteSparse_config.free_func ? SuiteSparse_config.free_func : std::free;
      SuiteSparse_config.malloc_func = Malloc;
      SuiteSparse_config.calloc_func = Calloc;
      SuiteSparse_config.realloc_func = Realloc;
      SuiteSparse_config.free_func = Free;
    });
  }

  /// Routes this thread's UMFPACK blocks into the pool for its lifetime.
  class Scope {
   public:
    explicit Scope(BlockPool& pool) : previous_(active) { active = &pool; }
    ~Scope() { active = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BlockPool* previous_;
  };
};

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A)
    : CStatusFactorObject(A.GetCols()),
      pool_(std::make_unique<BlockPool>()),
      control_(UMFPACK_CONTROL),
      info_(UMFPACK_INFO) {
  BlockPool::Install();
  umfpack_di_defaults(control_.data());
  const int status = umfpack_di_symbolic(n_, n_, A.GetColStarts(), A.GetRowIndices(), A.GetValues(), &symbolic_,
                                         control_.data(), nullptr);
  if (status != UMFPACK_OK) status_ = Err::SymbolicFactorizationError();
}

FactorObject::~FactorObject() {
  if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
  FreeNumeric();
}

void FactorObject::FreeNumeric() {
  if (!numeric_) return;
  BlockPool::Scope scope(*pool_);
  umfpack_di_free_numeric(&numeric_);
}

t_ErrVal FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  FreeNumeric();
  if (!status_.IsEmpty()) return status_;
  int status;
  {
    BlockPool::Scope scope(*pool_);
    status = umfpack_di_numeric(A.GetColStarts(), A.GetRowIndices(), A.GetValues(), symbolic_, &numeric_,
                                control_.data(), info_.data());
  }
  if (status != UMFPACK_OK) FreeNumeric();
  // When UMFPACK's first guess for the factors' space is short it grows the
  // space by reallocation, copying it each time; the next factorisation of
  // this pattern starts with the peak this one used and a margin for other
  // values. That peak leaves out part of what the space holds besides, so a
  // start from it alone can still be short (a KKT step of the identification
  // grew at every factorisation): a start that was short is enlarged by half
  // until it suffices. Only the allocation differs: the pivots and the
  // arithmetic do not.
  if (status == UMFPACK_OK && info_[UMFPACK_NUMERIC_REALLOC] > 0) {
    const double peak = info_[UMFPACK_VARIABLE_PEAK];
    const double lastStart = control_[UMFPACK_ALLOC_INIT] < 0.0 ? -control_[UMFPACK_ALLOC_INIT] : 0.0;
    control_[UMFPACK_ALLOC_INIT] = -std::max(1.25 * peak + 64.0, 1.5 * lastStart);
  }
  return StatusOf(status);
}

t_ErrVal FactorObject::Solve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixF<double>& X,
                             const LinAlg::MatrixFC<double>& B) {
  // Room for the solve with iterative refinement, kept from call to call.
  const size_t n = static_cast<size_t>(n_);
  if (solveIndices_.size() != n) {
    solveIndices_.assign(n, 0);
    solveValues_.assign(5 * n, 0.0);
  }
  for (int i = 0; i < B.GetCols(); ++i) {
    const int status =
        umfpack_di_wsolve(UMFPACK_A, A.GetColStarts(), A.GetRowIndices(), A.GetValues(),
                          X.GetData() + static_cast<size_t>(i) * n_, B.GetData() + static_cast<size_t>(i) * n_,
                          numeric_, control_.data(), nullptr, solveIndices_.data(), solveValues_.data());
    if (status == UMFPACK_ERROR_out_of_memory) return Err::InsufficientMemory();
    if (status != UMFPACK_OK) return Err::UnspecifiedUmfpackError();
  }
  return t_ErrVal();
}

}  // namespace UMFPACK

t_ErrVal SolveSparseUmfpack(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                            const LinAlg::MatrixFC<double>& B) {
  const int n = A.GetRows();
  void* symbolic = nullptr;
  void* numeric = nullptr;
  if (umfpack_di_symbolic(n, n, A.GetColStarts(), A.GetRowIndices(), A.GetValues(), &symbolic, nullptr, nullptr) !=
      UMFPACK_OK) {
    if (symbolic) umfpack_di_free_symbolic(&symbolic);
    return Err::UnspecifiedUmfpackError();
  }
  int status =
      umfpack_di_numeric(A.GetColStarts(), A.GetRowIndices(), A.GetValues(), symbolic, &numeric, nullptr, nullptr);
  umfpack_di_free_symbolic(&symbolic);
  if (status != UMFPACK_OK) {
    if (numeric) umfpack_di_free_numeric(&numeric);
    return StatusOf(status);
  }
  // Every column of the right-hand side, not only the first.
  for (int i = 0; i < B.GetCols() && status == UMFPACK_OK; ++i)
    status = umfpack_di_solve(UMFPACK_A, A.GetColStarts(), A.GetRowIndices(), A.GetValues(),
                              X.GetData() + static_cast<size_t>(i) * n, B.GetData() + static_cast<size_t>(i) * n,
                              numeric, nullptr, nullptr);
  umfpack_di_free_numeric(&numeric);
  return StatusOf(status);
}

}  // namespace AMath
