// The sparse mirror of the equality matrix of the interior-point solvers:
// its entries by columns, by rows and by columns of one length, and the
// plan of its weighted Gram matrix. All of that but the values follows from
// where the non-zero entries are; a recruitment makes a new solver for
// every time step with an equilibrium matrix of the same pattern, so the
// last pattern built on a thread is kept and shared by the mirrors that
// find the same one.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "math/opt/CvxKernels.h"
#include "math/opt/KernelClones.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixFC;

/// Memory of the shared patterns, in pages of their own. A pattern outlives
/// the solver that made it; on the heap it would lie among that solver's
/// short-lived blocks, and the blocks of each later solver above it would be
/// handed back to the system at their release and faulted in again at the
/// next solver's construction. Each array is sized once (no growth).
template <typename T>
struct PatternPages {
  using value_type = T;
  PatternPages() = default;
  template <typename U>
  PatternPages(const PatternPages<U>&) {}
  T* allocate(size_t count) {
    void* block = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { munmap(block, count * sizeof(T)); }
  template <typename U>
  bool operator==(const PatternPages<U>&) const {
    return true;
  }
};

template <typename T>
using PatternArray = std::vector<T, PatternPages<T>>;

/// Everything the positions of the non-zero entries fix.
struct SparseMirror::Pattern {
  int rows = 0;
  int cols = 0;
  /// Bit i of masks[j * chunks + c]: row 64 c + i of column j is not zero.
  PatternArray<uint64_t> masks;
  /// By columns: entries [starts[j], starts[j + 1]), rows ascending.
  PatternArray<int> starts;
  PatternArray<int> index;
  /// The rows in blocks of four, their entries side by side (by columns
  /// ascending): step t of block b holds the t-th entry of each of its rows
  /// at [blockStarts[b] + 4 t, + 4), column 0 and no entry (-1) where a row
  /// has fewer. The lengths of the rows, zero for those past the last.
  /// Empty when the matrix is not sparse.
  PatternArray<int> blockStarts;
  PatternArray<int> blockIndex;
  PatternArray<int> blockEntry;
  PatternArray<int> blockLengths;
  /// The columns of each length: their numbers, and their entries' rows and
  /// entry numbers by blocks of four columns, the q-th entries of a block's
  /// columns side by side ([(b L + q) 4, + 4) for block b of columns of
  /// length L), then the columns after the last block one after the other.
  struct ColumnGroup {
    int length;
    PatternArray<int> columns;
    PatternArray<int> index;
    /// Offset of the group's values in the mirror's groupValues_.
    int offset;
  };
  PatternArray<ColumnGroup> groups;
  PatternArray<int> groupEntry;
  /// Columns with the very rows of three others, by blocks of four: block b
  /// holds columns [4 b, 4 b + 4) of sharedColumns, their rows
  /// [sharedStarts[b], sharedStarts[b + 1]) of sharedRows, and for row q of
  /// the block the four columns' entries side by side at
  /// [4 (sharedStarts[b] + q), + 4) of sharedEntry. The products of a block
  /// then meet one y_i in all four lanes. The columns left over (fewer than
  /// four of a pattern) go by their length in groups.
  PatternArray<int> sharedColumns;
  PatternArray<int> sharedStarts;
  PatternArray<int> sharedRows;
  PatternArray<int> sharedEntry;
  /// The products of WeightedGram when they are few (the columns short):
  /// S[position] := the sum from zero of weight[column] * values[first] *
  /// values[second] over its pairs, in the order of the columns. The pairs
  /// are grouped by position (stably, so each position's sum keeps that
  /// order) and summed in a register; the positions go by groups of one
  /// number of pairs, so that the loop over a position's pairs has one trip
  /// count per group. Empty otherwise.
  PatternArray<GramPair> pairs;
  PatternArray<int> gramPositions;
  PatternArray<GramGroup> gramGroups;
  /// The column of each entry, for the weights of the pairs.
  PatternArray<int> entryColumn;

  void BuildEntries(int count);
  void BuildRowBlocks();
  void BuildColumnGroups();
  /// The blocks of shared rows; the columns outside them marked in `inBlock`.
  void BuildSharedBlocks(std::vector<char>& inBlock);
  void BuildGramPairs();
};

namespace {

// The kernels' step functions take and return 32-byte vectors; they are
// inlined, so the calling convention of such vectors without AVX, which
// GCC warns about, never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Lanes __attribute__((vector_size(32), aligned(8)));
typedef long long LaneMask __attribute__((vector_size(32)));

/// The masks of the pattern, and the number of non-zero entries. The
/// matrices are mostly zero in a pattern as good as random, so a scan that
/// branched on each element would mispredict at every non-zero one; this one
/// compares four at a time and gathers the bits in each lane.
OSMIRA_CLONED_KERNEL int NonZeroMasks(const double* __restrict m, int rows, int cols, uint64_t* __restrict masks) {
  const int chunks = (rows + 63) / 64;
  const Lanes zero = {0.0, 0.0, 0.0, 0.0};
  const LaneMask bit = {1, 2, 4, 8};
  int count = 0;
  for (int j = 0; j < cols; ++j)
    for (int c = 0; c < chunks; ++c) {
      const int64_t offset = static_cast<int64_t>(j) * rows + 64 * c;
      const double* v = m + offset;
      const int length = std::min(64, rows - 64 * c);
      LaneMask lanes = {0, 0, 0, 0};
      int i = 0;
      for (; i + 4 <= length; i += 4) {
        const Lanes four = *reinterpret_cast<const Lanes*>(v + i);
        lanes |= ((four != zero) & bit) << i;
      }
      uint64_t mask = static_cast<uint64_t>(lanes[0] | lanes[1] | lanes[2] | lanes[3]);
      for (; i < length; ++i) mask |= static_cast<uint64_t>(v[i] != 0.0) << i;
      masks[static_cast<size_t>(j) * chunks + c] = mask;
      count += __builtin_popcountll(mask);
    }
  return count;
}

}  // namespace

std::shared_ptr<const SparseMirror::Pattern>& SparseMirror::LastPattern() {
  thread_local std::shared_ptr<const Pattern> last;
  return last;
}

void SparseMirror::Build(const MatrixFC<double>& M) {
  rows = M.GetRows();
  cols = M.GetCols();
  const int total = M.GetNumberOfElements();
  const double* m = M.GetData();
  const int chunks = (rows + 63) / 64;
  std::vector<uint64_t>& masks = masks_;
  masks.assign(static_cast<size_t>(chunks) * cols, 0);
  const int count = NonZeroMasks(m, rows, cols, masks.data());
  sparse = total > 0 && 4 * static_cast<int64_t>(count) <= total;
  sums_.assign(cols, 0.0);
  std::shared_ptr<const Pattern>& last = LastPattern();
  const auto matches = [&](const std::shared_ptr<const Pattern>& known) {
    return known && known->rows == rows && known->cols == cols && known->masks.size() == masks.size() &&
           (sparse ? known->index.size() == static_cast<size_t>(count) : known->index.empty()) &&
           std::equal(masks.begin(), masks.end(), known->masks.begin());
  };
  // A mirror built again for the next step of one problem usually meets its
  // own pattern, whatever other problem was solved in between.
  if (matches(pattern_)) {
    last = pattern_;
  } else if (matches(last)) {
    pattern_ = last;
  } else {
    auto made = std::allocate_shared<Pattern>(PatternPages<Pattern>());
    made->rows = rows;
    made->cols = cols;
    made->masks.assign(masks.begin(), masks.end());
    made->BuildEntries(sparse ? count : 0);
    if (sparse) {
      made->BuildRowBlocks();
      made->BuildGramPairs();
      made->BuildColumnGroups();
    }
    pattern_ = last = std::move(made);
  }
  const Pattern& pattern = *pattern_;
  values.resize(pattern.index.size());
  for (int j = 0; j < cols; ++j) {
    const double* column = m + static_cast<int64_t>(j) * rows;
    for (int e = pattern.starts[j]; e < pattern.starts[j + 1]; ++e) values[e] = column[pattern.index[e]];
  }
  blockValues_.resize(pattern.blockEntry.size());
  for (size_t k = 0; k < blockValues_.size(); ++k)
    blockValues_[k] = pattern.blockEntry[k] < 0 ? 0.0 : values[pattern.blockEntry[k]];
  groupValues_.resize(pattern.groupEntry.size());
  for (size_t k = 0; k < groupValues_.size(); ++k) groupValues_[k] = values[pattern.groupEntry[k]];
  sharedValues_.resize(pattern.sharedEntry.size());
  for (size_t k = 0; k < sharedValues_.size(); ++k) sharedValues_[k] = values[pattern.sharedEntry[k]];
  weighted_.resize(pattern.pairs.empty() ? 0 : values.size());
}

void SparseMirror::Expand(double* M) const {
  std::fill_n(M, static_cast<int64_t>(rows) * cols, 0.0);
  const Pattern& p = *pattern_;
  for (int j = 0; j < cols; ++j)
    for (int e = p.starts[j]; e < p.starts[j + 1]; ++e) M[static_cast<int64_t>(j) * rows + p.index[e]] = values[e];
}

void SparseMirror::Pattern::BuildEntries(int count) {
  const int chunks = (rows + 63) / 64;
  starts.assign(cols + 1, 0);
  index.resize(count);
  if (count == 0) return;  // dense: no products by entries
  int k = 0;
  for (int j = 0; j < cols; ++j) {
    for (int c = 0; c < chunks; ++c)
      for (uint64_t mask = masks[static_cast<size_t>(j) * chunks + c]; mask != 0; mask &= mask - 1)
        index[k++] = 64 * c + __builtin_ctzll(mask);
    starts[j + 1] = k;
  }
}

void SparseMirror::Pattern::BuildRowBlocks() {
  const int blocks = (rows + 3) / 4;
  blockLengths.assign(4 * static_cast<size_t>(blocks), 0);
  for (const int r : index) ++blockLengths[r];
  blockStarts.assign(blocks + 1, 0);
  for (int b = 0; b < blocks; ++b) {
    const int* length = blockLengths.data() + 4 * b;
    blockStarts[b + 1] = blockStarts[b] + 4 * std::max({length[0], length[1], length[2], length[3]});
  }
  blockIndex.assign(blockStarts[blocks], 0);
  blockEntry.assign(blockStarts[blocks], -1);
  // Column after column, so each row's entries fill its steps in column order.
  std::vector<int> step(rows, 0);
  for (int j = 0; j < cols; ++j)
    for (int e = starts[j]; e < starts[j + 1]; ++e) {
      const int r = index[e];
      const int at = blockStarts[r / 4] + 4 * step[r]++ + r % 4;
      blockIndex[at] = j;
      blockEntry[at] = e;
    }
}

void SparseMirror::Pattern::BuildSharedBlocks(std::vector<char>& inBlock) {
  const int chunks = (rows + 63) / 64;
  // The columns of each pattern, in column order, found by sorting them by
  // their masks (stable: the blocks take a pattern's columns as they come).
  std::vector<int> order;
  for (int j = 0; j < cols; ++j)
    if (starts[j + 1] > starts[j]) order.push_back(j);
  const auto mask = [&](int j) { return masks.begin() + static_cast<ptrdiff_t>(j) * chunks; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return std::lexicographical_compare(mask(a), mask(a) + chunks, mask(b), mask(b) + chunks);
  });
  std::vector<int> blockColumns;
  for (size_t k = 0; k < order.size();) {
    size_t end = k + 1;
    while (end < order.size() && std::equal(mask(order[k]), mask(order[k]) + chunks, mask(order[end]))) ++end;
    for (size_t first = k; first + 4 <= end; first += 4)
      blockColumns.insert(blockColumns.end(), &order[first], &order[first] + 4);
    k = end;
  }
  const int blocks = static_cast<int>(blockColumns.size()) / 4;
  int64_t shared = 0;
  for (int b = 0; b < blocks; ++b) shared += starts[blockColumns[4 * b] + 1] - starts[blockColumns[4 * b]];
  sharedColumns.assign(blockColumns.begin(), blockColumns.end());
  sharedStarts.assign(blocks + 1, 0);
  sharedRows.resize(shared);
  sharedEntry.resize(4 * shared);
  for (int b = 0; b < blocks; ++b) {
    const int* c = blockColumns.data() + 4 * b;
    const int length = starts[c[0] + 1] - starts[c[0]], at = sharedStarts[b];
    sharedStarts[b + 1] = at + length;
    for (int q = 0; q < length; ++q) {
      sharedRows[at + q] = index[starts[c[0]] + q];
      for (int t = 0; t < 4; ++t) sharedEntry[4 * (at + q) + t] = starts[c[t]] + q;
    }
    for (int t = 0; t < 4; ++t) inBlock[c[t]] = 1;
  }
}

void SparseMirror::Pattern::BuildColumnGroups() {
  std::vector<char> inBlock(cols, 0);
  BuildSharedBlocks(inBlock);
  // The groups and their arrays are sized first: page-backed arrays do not grow.
  std::vector<int> group(rows + 1, -1), members(rows + 1, 0);
  int distinct = 0;
  int64_t grouped = 0;
  for (int j = 0; j < cols; ++j) {
    const int length = starts[j + 1] - starts[j];
    if (length == 0 || inBlock[j]) continue;
    grouped += length;
    if (members[length]++ == 0) ++distinct;
  }
  groups.reserve(distinct);
  for (int j = 0; j < cols; ++j) {
    const int length = starts[j + 1] - starts[j];
    if (length == 0 || inBlock[j]) continue;
    if (group[length] < 0) {
      group[length] = static_cast<int>(groups.size());
      groups.push_back({length, {}, {}, 0});
      groups.back().columns.reserve(members[length]);
    }
    groups[group[length]].columns.push_back(j);
  }
  groupEntry.reserve(grouped);
  for (ColumnGroup& g : groups) {
    g.offset = static_cast<int>(groupEntry.size());
    const int length = g.length, count = static_cast<int>(g.columns.size()), whole = count / 4 * 4;
    const size_t size = static_cast<size_t>(count) * length;
    g.index.resize(size);
    groupEntry.resize(g.offset + size);
    // Entry q of the group's column t: side by side with its block's other
    // columns, or after the blocks in the plain order.
    for (int t = 0; t < count; ++t)
      for (int q = 0; q < length; ++q) {
        const int at = t < whole ? ((t / 4) * length + q) * 4 + t % 4 : t * length + q;
        const int e = starts[g.columns[t]] + q;
        g.index[at] = index[e];
        groupEntry[g.offset + at] = e;
      }
  }
}

void SparseMirror::Pattern::BuildGramPairs() {
  // A plan of the Gram products pays where columns are short (loops of one
  // to four entries mispredict at nearly every column); long columns would
  // make it large, and there the loops run well anyway.
  int64_t count = 0;
  for (int c = 0; c < cols; ++c) {
    const int64_t length = starts[c + 1] - starts[c];
    count += length * (length + 1) / 2;
  }
  if (count > 8 * static_cast<int64_t>(index.size())) return;
  // The pairs of each position, then the positions by their number of
  // pairs: two counting sorts, both stable, so each position's pairs keep
  // the order of the columns.
  const int64_t order = static_cast<int64_t>(rows) * rows;
  std::vector<int> end(order + 1, 0);
  for (int c = 0; c < cols; ++c)
    for (int a = starts[c]; a < starts[c + 1]; ++a)
      for (int b = starts[c]; b <= a; ++b) ++end[index[a] + index[b] * rows + 1];
  std::vector<int> used, byLength(count + 2, 0);
  for (int64_t k = 0; k < order; ++k)
    if (end[k + 1] > 0) {
      used.push_back(static_cast<int>(k));
      ++byLength[end[k + 1] + 1];
    }
  for (int64_t k = 0; k < order; ++k) end[k + 1] += end[k];
  std::vector<GramPair> byPosition(count);
  for (int c = 0; c < cols; ++c)
    for (int a = starts[c]; a < starts[c + 1]; ++a)
      for (int b = starts[c]; b <= a; ++b) byPosition[end[index[a] + index[b] * rows]++] = {a, b};
  // end[k] now ends the pairs of position k (and begins those of k + 1).
  gramGroups.reserve(std::count_if(byLength.begin() + 2, byLength.end(), [](int n) { return n > 0; }));
  for (int64_t length = 1; length <= count; ++length)
    if (byLength[length + 1] > 0) gramGroups.push_back({static_cast<int>(length), byLength[length + 1]});
  for (int64_t length = 1; length <= count; ++length) byLength[length + 1] += byLength[length];
  gramPositions.resize(used.size());
  for (const int position : used) {
    const int length = end[position] - (position > 0 ? end[position - 1] : 0);
    gramPositions[byLength[length]++] = position;
  }
  entryColumn.resize(index.size());
  for (int c = 0; c < cols; ++c) std::fill(entryColumn.begin() + starts[c], entryColumn.begin() + starts[c + 1], c);
  pairs.resize(count);
  GramPair* to = pairs.data();
  for (const int position : gramPositions)
    to = std::copy(byPosition.begin() + (position > 0 ? end[position - 1] : 0), byPosition.begin() + end[position], to);
}

namespace {

/// y_r := y_r + term(v_e1, x_c1) + ... + term(v_ek, x_ck) (or minus each
/// term) over the entries of row r in column order, the four rows of a
/// block in the lanes of one vector: four chains of dependent additions
/// overlap, and the loop runs as long as the block's longest row. The
/// shorter rows add -0 (subtract +0), which leaves every sum as it is, so
/// the chain is the addition alone (a branch on each row's length would
/// mispredict at nearly every row).
template <bool Subtract, typename Term>
[[gnu::always_inline]] inline void RowBlockChains(int rows, const int* __restrict starts, const int* __restrict lengths,
                                                  const int* __restrict index, const double* __restrict values,
                                                  const double* __restrict x, double* __restrict y, Term term) {
  const double none = Subtract ? 0.0 : -0.0;
  const Lanes identity = {none, none, none, none};
  const int blocks = (rows + 3) / 4;
  for (int b = 0; b < blocks; ++b) {
    const int r = 4 * b;
    const bool whole = r + 4 <= rows;
    Lanes sum = {0.0, 0.0, 0.0, 0.0};
    if (whole)
      sum = *reinterpret_cast<const Lanes*>(y + r);
    else
      for (int q = 0; r + q < rows; ++q) sum[q] = y[r + q];
    const LaneMask length = {lengths[r], lengths[r + 1], lengths[r + 2], lengths[r + 3]};
    const int* i = index + starts[b];
    const double* v = values + starts[b];
    const int steps = (starts[b + 1] - starts[b]) / 4;
    for (int t = 0; t < steps; ++t, i += 4, v += 4) {
      const Lanes xv = {x[i[0]], x[i[1]], x[i[2]], x[i[3]]};
      const LaneMask at = {t, t, t, t};
      const Lanes products = length > at ? term(*reinterpret_cast<const Lanes*>(v), xv) : identity;
      if (Subtract)
        sum -= products;
      else
        sum += products;
    }
    if (whole)
      *reinterpret_cast<Lanes*>(y + r) = sum;
    else
      for (int q = 0; r + q < rows; ++q) y[r + q] = sum[q];
  }
}

/// y := y + M (alpha x): alpha 1 and -1 need no multiplication (v (-x) is
/// -(v x), and adding that is subtracting v x).
OSMIRA_CLONED_KERNEL void AddRowBlockProducts(int rows, const int* __restrict starts, const int* __restrict lengths,
                                              const int* __restrict index, const double* __restrict values,
                                              const double* __restrict x, double* __restrict y, double alpha) {
  const auto product = [](Lanes v, Lanes xv) { return v * xv; };
  if (alpha == 1.0)
    RowBlockChains<false>(rows, starts, lengths, index, values, x, y, product);
  else if (alpha == -1.0)
    RowBlockChains<true>(rows, starts, lengths, index, values, x, y, product);
  else
    RowBlockChains<false>(rows, starts, lengths, index, values, x, y,
                          [alpha](Lanes v, Lanes xv) { return v * (alpha * xv); });
}

/// x_j += the products of each column of the group, in row order; L > 0 is
/// the group's length when it is known at compile time. Four columns at a
/// time in the lanes of one vector, then the columns after the last block.
template <int L>
[[gnu::always_inline]] inline void AddGroupProducts(int length, int count, const int* __restrict columns,
                                                    const int* __restrict index, const double* __restrict values,
                                                    const double* __restrict y, double* __restrict x) {
  const int k = L > 0 ? L : length;
  const int whole = count / 4 * 4;
  for (int t = 0; t < whole; t += 4) {
    const int* c = columns + t;
    Lanes sum = {x[c[0]], x[c[1]], x[c[2]], x[c[3]]};
    const int* i = index + static_cast<size_t>(t) * k;
    const double* v = values + static_cast<size_t>(t) * k;
    for (int q = 0; q < k; ++q, i += 4, v += 4) {
      const Lanes yv = {y[i[0]], y[i[1]], y[i[2]], y[i[3]]};
      sum += *reinterpret_cast<const Lanes*>(v) * yv;
    }
    x[c[0]] = sum[0], x[c[1]] = sum[1], x[c[2]] = sum[2], x[c[3]] = sum[3];
  }
  for (int t = whole; t < count; ++t) {
    double sum = x[columns[t]];
    for (int q = 0; q < k; ++q) sum += values[t * k + q] * y[index[t * k + q]];
    x[columns[t]] = sum;
  }
}

OSMIRA_CLONED_KERNEL void AddColumnGroupProducts(int length, int count, const int* __restrict columns,
                                                 const int* __restrict index, const double* __restrict values,
                                                 const double* __restrict y, double* __restrict x) {
  switch (length) {
    case 1:
      return AddGroupProducts<1>(1, count, columns, index, values, y, x);
    case 2:
      return AddGroupProducts<2>(2, count, columns, index, values, y, x);
    case 3:
      return AddGroupProducts<3>(3, count, columns, index, values, y, x);
    case 4:
      return AddGroupProducts<4>(4, count, columns, index, values, y, x);
    default:
      return AddGroupProducts<0>(length, count, columns, index, values, y, x);
  }
}

/// x_j += the products of each column of the blocks of shared rows, in row
/// order: a block's four columns in the lanes of one vector, y_i the same
/// in all of them.
OSMIRA_CLONED_KERNEL void AddSharedRowProducts(int blocks, const int* __restrict columns, const int* __restrict starts,
                                               const int* __restrict index, const double* __restrict values,
                                               const double* __restrict y, double* __restrict x) {
  for (int b = 0; b < blocks; ++b) {
    const int* c = columns + 4 * b;
    Lanes sum = {x[c[0]], x[c[1]], x[c[2]], x[c[3]]};
    const double* v = values + 4 * static_cast<size_t>(starts[b]);
    for (int q = starts[b]; q < starts[b + 1]; ++q, v += 4) {
      const double yi = y[index[q]];
      const Lanes yv = {yi, yi, yi, yi};
      sum += *reinterpret_cast<const Lanes*>(v) * yv;
    }
    x[c[0]] = sum[0], x[c[1]] = sum[1], x[c[2]] = sum[2], x[c[3]] = sum[3];
  }
}

}  // namespace

void SparseMirror::Mul(const double* x, double* y, double alpha, double beta) const {
  ScaleInto(y, rows, beta);
  if (pattern_->blockStarts.empty()) return;
  // Each row's products added in column order: the sums of the
  // column-by-column product, to the bit.
  const Pattern& p = *pattern_;
  AddRowBlockProducts(rows, p.blockStarts.data(), p.blockLengths.data(), p.blockIndex.data(), blockValues_.data(), x, y,
                      alpha);
}

void SparseMirror::SubtractMul(const double* x, double* y) const {
  if (pattern_->blockStarts.empty()) return;
  // y - M x is y + M (-1 x) to the bit: the same subtractions.
  const Pattern& p = *pattern_;
  AddRowBlockProducts(rows, p.blockStarts.data(), p.blockLengths.data(), p.blockIndex.data(), blockValues_.data(), x, y,
                      -1.0);
}

void SparseMirror::AddMulT(const double* y, double* x) const {
  const Pattern& p = *pattern_;
  if (!p.sharedColumns.empty())
    AddSharedRowProducts(static_cast<int>(p.sharedColumns.size()) / 4, p.sharedColumns.data(), p.sharedStarts.data(),
                         p.sharedRows.data(), sharedValues_.data(), y, x);
  for (const Pattern::ColumnGroup& g : p.groups)
    AddColumnGroupProducts(g.length, static_cast<int>(g.columns.size()), g.columns.data(), g.index.data(),
                           groupValues_.data() + g.offset, y, x);
}

void SparseMirror::MulT(const double* __restrict x, double* __restrict y, double alpha, double beta) const {
  // The column sums start from zero, as the column-by-column product's do.
  double* __restrict sum = sums_.data();
  std::fill(sum, sum + cols, 0.0);
  AddMulT(x, sum);
  const int count = cols;
  if (beta == 0.0)
    for (int j = 0; j < count; ++j) y[j] = 0.0 + alpha * sum[j];
  else if (beta == 1.0)
    for (int j = 0; j < count; ++j) y[j] = y[j] + alpha * sum[j];  // 1 * y is y
  else
    for (int j = 0; j < count; ++j) y[j] = beta * y[j] + alpha * sum[j];
}

void SparseMirror::SubtractMulScaled(const double* x, const double* w, double* y) const {
  const int* starts = pattern_->starts.data();
  const int* index = pattern_->index.data();
  for (int j = 0; j < cols; ++j) {
    const double xj = x[j] * w[j];
    for (int e = starts[j]; e < starts[j + 1]; ++e) y[index[e]] -= values[e] * xj;
  }
}

void SparseMirror::NegateAddMulTScaled(const double* y, const double* w, double* x) const {
  const int* starts = pattern_->starts.data();
  const int* index = pattern_->index.data();
  for (int j = 0; j < cols; ++j) {
    double sum = x[j];
    for (int e = starts[j]; e < starts[j + 1]; ++e) sum += values[e] * y[index[e]];
    x[j] = -sum * w[j];
  }
}

void SparseMirror::WeightedGram(const double* weight, double* S) const {
  const Pattern& pattern = *pattern_;
  const int* starts = pattern.starts.data();
  const int* index = pattern.index.data();
  for (int j = 0; j < rows; ++j) std::fill(S + j + static_cast<int64_t>(j) * rows, S + (j + 1) * rows, 0.0);
  if (!pattern.pairs.empty()) {
    const double* __restrict v = values.data();
    double* __restrict weighted = weighted_.data();
    const int* __restrict column = pattern.entryColumn.data();
    const int count = static_cast<int>(values.size());
    for (int e = 0; e < count; ++e) weighted[e] = weight[column[e]] * v[e];
    const GramPair* pair = pattern.pairs.data();
    const int* position = pattern.gramPositions.data();
    for (const GramGroup& group : pattern.gramGroups) {
      if (group.length == 1) {
        // Most positions off the diagonal meet one column.
        for (int r = 0; r < group.positions; ++r) S[position[r]] = 0.0 + weighted[pair[r].first] * v[pair[r].second];
        position += group.positions;
        pair += group.positions;
        continue;
      }
      for (int r = 0; r < group.positions; ++r, pair += group.length) {
        double sum = 0.0;
        for (int q = 0; q < group.length; ++q) sum += weighted[pair[q].first] * v[pair[q].second];
        S[*position++] = sum;
      }
    }
    return;
  }
  for (int c = 0; c < cols; ++c) {
    const double wc = weight[c];
    for (int a = starts[c]; a < starts[c + 1]; ++a) {
      const double va = wc * values[a];
      double* column = S + static_cast<int64_t>(index[a]);
      // Rows ascend within a column, so index[b] <= index[a] for b <= a.
      for (int b = starts[c]; b <= a; ++b) column[static_cast<int64_t>(index[b]) * rows] += va * values[b];
    }
  }
}

}  // namespace AMath::Opt::detail
