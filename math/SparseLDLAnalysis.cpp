// Pattern work of the multifrontal factorisation: expansion, permutation,
// AMD ordering, elimination tree, the factor's pattern and its fronts.
#include <amd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "math/SparseLDLTypes.h"

namespace AMath::SparseLDL {

// Defined here because the public header only declares FrontTree and NumericFactor, and unique_ptr
// needs their full types to delete them.
Factorization::Factorization() = default;
Factorization::~Factorization() = default;

std::unique_ptr<SparseMatrix> NewSparseMatrix(int rows, int cols, int capacity) {
  try {
    auto M = std::make_unique<SparseMatrix>();
    M->rows = rows;
    M->cols = cols;
    M->ownStarts.assign(cols + 1, 0);
    M->ownRows.resize(capacity);
    M->ownValues.resize(capacity);
    // The read pointers alias the owned vectors, so a copied struct would still point at the
    // arrays of its source.
    M->colStarts = M->ownStarts.data();
    M->rowIndices = M->ownRows.data();
    M->values = M->ownValues.data();
    return M;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

SparseMatrix ViewOf(const LinAlg::MatrixCCS<double>& A) {
  SparseMatrix view;
  view.rows = A.GetRows();
  view.cols = A.GetCols();
  // A matrix without column starts gets this shared zero, so that Count() reads 0 for zero columns
  // instead of following a null pointer.
  static const int kNoEntries[1] = {0};
  view.colStarts = A.GetColStarts() ? A.GetColStarts() : kNoEntries;
  view.rowIndices = A.GetRowIndices();
  view.values = A.GetValues();
  return view;
}

// Only the first entry of each column is looked at, which suffices because rows ascend. A diagonal
// or empty matrix also counts as a lower triangle.
bool IsLowerTriangle(const SparseMatrix& M) {
  for (int j = 0; j < M.cols; ++j)
    if (M.colStarts[j] < M.colStarts[j + 1] && M.rowIndices[M.colStarts[j]] < j) return false;
  return true;
}

std::unique_ptr<SparseMatrix> TransposeOf(const SparseMatrix& M, const int* list) {
  auto T = NewSparseMatrix(M.cols, M.rows, M.Count());
  if (!T) return nullptr;
  std::vector<int>& starts = T->ownStarts;
  // Counting sort: each row is counted one slot ahead, so the running sum turns counts 2, 0, 1
  // into starts 0, 2, 2, 3. All entries of M are counted, so a list must name every column exactly
  // once.
  for (int p = 0; p < M.Count(); ++p) ++starts[M.rowIndices[p] + 1];
  for (int r = 0; r < M.rows; ++r) starts[r + 1] += starts[r];
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (int k = 0; k < M.cols; ++k) {
    const int c = list ? list[k] : k;
    for (int p = M.colStarts[c]; p < M.colStarts[c + 1]; ++p) {
      // Columns are visited in ascending k, so each column of T receives its rows already sorted.
      // Other steps use this as their way of sorting.
      const int at = next[M.rowIndices[p]]++;
      T->ownRows[at] = k;
      T->ownValues[at] = M.values ? M.values[p] : 0.0;
    }
  }
  return T;
}

std::unique_ptr<SparseMatrix> PermuteSymmetric(const SparseMatrix& M, const int* p) {
  // The first pass gives half(k, r) = M(r, p[k]); the second takes half's columns in the order p,
  // so entry (k, i) is half(i, p[k]) = M(p[k], p[i]).
  auto half = TransposeOf(M, p);
  return half ? TransposeOf(*half, p) : nullptr;
}

std::unique_ptr<SparseMatrix> ExpandSymmetric(const SparseMatrix& M) {
  auto T = TransposeOf(M, nullptr);
  if (!T) return nullptr;
  const int n = M.cols;
  // Twice the count is an upper bound, since diagonal entries are written once. A lower triangle
  // with 3 entries, 2 of them diagonal, fills 4 of 6 places, and the column starts leave the rest
  // out.
  auto E = NewSparseMatrix(M.rows, n, 2 * M.Count());
  if (!E) return nullptr;
  int at = 0;
  for (int j = 0; j < n; ++j) {
    // Row j of M up to the diagonal (the upper part of column j), then M's
    // entries below the diagonal.
    for (int p = T->colStarts[j]; p < T->colStarts[j + 1] && T->rowIndices[p] <= j; ++p) {
      E->ownRows[at] = T->rowIndices[p];
      E->ownValues[at++] = T->values[p];
    }
    for (int p = M.colStarts[j]; p < M.colStarts[j + 1]; ++p)
      if (M.rowIndices[p] > j) {
        E->ownRows[at] = M.rowIndices[p];
        E->ownValues[at++] = M.values[p];
      }
    E->ownStarts[j + 1] = at;
  }
  return E;
}

namespace {

/// Parent of each column in the elimination tree (-1 for a root).
std::vector<int> EliminationTree(const SparseMatrix& C) {
  const int n = C.cols;
  std::vector<int> parent(n, -1), ancestor(n, -1);
  for (int i = 0; i < n; ++i)
    for (int p = C.colStarts[i]; p < C.colStarts[i + 1] && C.rowIndices[p] < i; ++p) {
      int r = C.rowIndices[p];
      // Climbs from r to the top of its present subtree and redirects each step to i, which
      // shortens later climbs. A top without an ancestor becomes a child of i. The scan stops at
      // the diagonal, so C needs ascending rows.
      while (ancestor[r] != -1 && ancestor[r] != i) {
        const int next = ancestor[r];
        ancestor[r] = i;
        r = next;
      }
      if (ancestor[r] == -1) ancestor[r] = i, parent[r] = i;
    }
  return parent;
}

/// The pattern of L (sorted columns, diagonal first) from C and its tree.
std::unique_ptr<SparseMatrix> FactorPattern(const SparseMatrix& C, const std::vector<int>& parent) {
  const int n = C.cols;
  std::vector<int> count(n, 1), mark(n, -1);
  for (int i = 0; i < n; ++i) {
    mark[i] = i;
    for (int p = C.colStarts[i]; p < C.colStarts[i + 1] && C.rowIndices[p] < i; ++p)
      for (int r = C.rowIndices[p]; mark[r] != i; r = parent[r]) {
        ++count[r];
        mark[r] = i;
      }
  }
  // Summed in 64 bits because fill can exceed what int indices hold; such a factor is refused.
  int64_t total = 0;
  for (int c : count) total += c;
  if (total > INT_MAX) return nullptr;
  auto L = NewSparseMatrix(n, n, static_cast<int>(total));
  if (!L) return nullptr;
  for (int i = 0; i < n; ++i) L->ownStarts[i + 1] = L->ownStarts[i] + count[i];
  std::vector<std::vector<int>> children(n);
  for (int i = 0; i < n; ++i)
    if (parent[i] != -1) children[parent[i]].push_back(i);
  // The counting pass left row numbers in mark that would make occupy skip entries, so it is
  // cleared.
  std::fill(mark.begin(), mark.end(), -1);
  for (int i = 0; i < n; ++i) {
    int at = L->ownStarts[i];
    auto occupy = [&](int r) {
      if (mark[r] != i) mark[r] = i, L->ownRows[at++] = r;
    };
    for (int p = C.colStarts[i]; p < C.colStarts[i + 1]; ++p)
      if (C.rowIndices[p] >= i) occupy(C.rowIndices[p]);
    occupy(i);
    // A parent has a higher number than its children, so their columns are finished by now. Column
    // i takes over their rows from i down, which leaves out each child's own diagonal.
    for (int k : children[i])
      for (int p = L->ownStarts[k]; p < L->ownStarts[k + 1]; ++p)
        if (L->ownRows[p] >= i) occupy(L->ownRows[p]);
  }
  // Transposing twice restores the matrix with sorted columns, which puts the diagonal first.
  auto half = TransposeOf(*L, nullptr);
  return half ? TransposeOf(*half, nullptr) : nullptr;
}

/// Groups the columns of L into fronts and orders them.
std::unique_ptr<FrontTree> BuildFronts(const SparseMatrix& L) {
  const int n = L.cols;
  auto tree = std::make_unique<FrontTree>();
  tree->n = n;
  std::vector<int> below(n), frontOf(n, -1), parentColumn;
  for (int j = 0; j < n; ++j) below[j] = L.colStarts[j + 1] - L.colStarts[j] - 1;
  tree->fronts.reserve(n);
  for (int j = 0; j < n; ++j) {
    if (frontOf[j] != -1) continue;
    const int id = static_cast<int>(tree->fronts.size());
    tree->fronts.emplace_back();
    Front& f = tree->fronts.back();
    frontOf[j] = id;
    int pivots = 1, e = below[j], breakRow = -1;
    for (int p = L.colStarts[j] + 1; p < L.colStarts[j + 1]; ++p, --e) {
      const int r = L.rowIndices[p];
      // Column r joins the front only if it has exactly the rows of column j that follow r. Its
      // pattern contains those rows anyway, so equal counts suffice: a dense 3 x 3 factor has
      // below = 2, 1, 0 and becomes one front of 3 pivots.
      if (below[r] != e - 1 || frontOf[r] != -1) {
        breakRow = r;
        break;
      }
      frontOf[r] = id;
      ++pivots;
    }
    const int* rows = L.rowIndices + L.colStarts[j];
    f.pivots = pivots;
    f.pivotCols.assign(rows, rows + pivots);
    f.updateRows.assign(rows + pivots, rows + below[j] + 1);
    f.updates = static_cast<int>(f.updateRows.size());
    parentColumn.push_back(breakRow);
  }
  // Parents are linked in a second pass because the row that ended a front lies further right, and
  // its column may not have had a front yet. A front without update rows is a root.
  for (size_t id = 0; id < tree->fronts.size(); ++id) {
    Front& f = tree->fronts[id];
    if (f.updates == 0) {
      tree->roots.push_back(&f);
      continue;
    }
    f.parent = &tree->fronts[frontOf[parentColumn[id]]];
    f.parent->children.push_back(&f);
  }
  // Pre-order: each root, then the subtrees of its children in child order.
  std::vector<Front*> stack(tree->roots.rbegin(), tree->roots.rend());
  while (!stack.empty()) {
    Front* f = stack.back();
    stack.pop_back();
    // The index is the place in this order, where a parent precedes its descendants. Factorize and
    // Solve walk it backwards to meet children first.
    f->index = static_cast<int>(tree->order.size());
    tree->order.push_back(f);
    stack.insert(stack.end(), f->children.rbegin(), f->children.rend());
  }
  for (Front& f : tree->fronts) {
    if (!f.parent) continue;
    const Front& parent = *f.parent;
    // Merges two ascending lists to find each update row's place in the parent, pivots first.
    // Update rows 4, 7, 9 against pivots 4, 5 and updates 7, 9 give map 0, 0, 1 with onPivot = 1.
    f.map.resize(f.updates);
    int t = 0;
    for (int m = 0; t < f.updates && m < parent.pivots; ++m)
      if (parent.pivotCols[m] == f.updateRows[t]) f.map[t++] = m;
    f.onPivot = t;
    for (int m = 0; t < f.updates && m < parent.updates; ++m)
      if (parent.updateRows[m] == f.updateRows[t]) f.map[t++] = m;
    if (t != f.updates) return nullptr;  // the pattern broke the tree property
  }
  return tree;
}

}  // namespace

std::unique_ptr<Factorization> Analyze(const SparseMatrix& M, const int* permutation, double tolerance) {
  try {
    auto F = std::make_unique<Factorization>();
    const int n = M.cols;
    F->n = n;
    F->tolerance = tolerance;
    F->permutation.resize(n);
    if (permutation) {
      // A given permutation is taken unchecked and must hold each index from 0 to n - 1 once.
      std::copy(permutation, permutation + n, F->permutation.begin());
    } else if (n > 0) {
      double control[AMD_CONTROL], info[AMD_INFO];
      amd_defaults(control);
      const int status = amd_order(n, M.colStarts, M.rowIndices, F->permutation.data(), control, info);
      // The jumbled status only reports unsorted or duplicate entries; the ordering is still
      // valid.
      if (status != AMD_OK && status != AMD_OK_BUT_JUMBLED) return nullptr;
    }
    // Only the pattern of C matters here; Factorize permutes the current values again.
    auto C = PermuteSymmetric(M, F->permutation.data());
    if (!C) return nullptr;
    auto L = FactorPattern(*C, EliminationTree(*C));
    if (!L) return nullptr;
    F->tree = BuildFronts(*L);
    if (!F->tree) return nullptr;
    return F;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeFactor(std::unique_ptr<Factorization>& F) { F.reset(); }

}  // namespace AMath::SparseLDL
