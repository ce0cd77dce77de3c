#include "math/opt/CvxKernels.h"

#include <f77blas.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "math/opt/BoundRowsKKT.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace {

// The element-wise kernels run in every interior-point iteration; they are
// built twice, for AVX2 with FMA and for the base x86-64, and the loader
// picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define OSMIRA_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define OSMIRA_KERNEL
#endif

OSMIRA_KERNEL bool ScalingKernel(const double* __restrict num, const double* __restrict den, int count,
                                 double* __restrict d, double* __restrict inverse) {
  // Three plain loops rather than one, so that each vectorises.
  for (int i = 0; i < count; ++i) d[i] = num[i] / den[i];
  int negative = 0;
  for (int i = 0; i < count; ++i) negative |= d[i] < 0.0;
  if (negative) return false;
  for (int i = 0; i < count; ++i) d[i] = std::sqrt(d[i]);
  if (inverse)
    for (int i = 0; i < count; ++i) inverse[i] = 1.0 / d[i];
  return true;
}

OSMIRA_KERNEL void ReciprocalsKernel(const double* __restrict v, int count, double* __restrict inverse) {
  for (int i = 0; i < count; ++i) inverse[i] = 1.0 / v[i];
}

// Not built for AVX2 with FMA: the rule's v + step * dv is rounded as the
// plain multiply and add, the same on every processor.
double MaxStepKernel(const double* __restrict v, const double* __restrict dv, int count, double step) {
  // Only a component that the step would take below zero reduces it (v >= 0
  // there, so such a component has dv < 0): the same minimum of -v_i / dv_i,
  // with one branch that is nearly always not taken. Blocks of four in which
  // no component goes below zero at the current step are passed over with a
  // vector test; the others run the scalar rule, so the result is that of
  // the scalar rule alone.
  const auto reduce = [&step, v, dv](int i) {
    if (v[i] + step * dv[i] < 0.0 && dv[i] < 0.0) step = std::min(step, -v[i] / dv[i]);
  };
  int i = 0;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; i + 4 <= count; i += 4) {
    const __m128d factor = _mm_set1_pd(step);
    const __m128d low = _mm_add_pd(_mm_loadu_pd(v + i), _mm_mul_pd(factor, _mm_loadu_pd(dv + i)));
    const __m128d high = _mm_add_pd(_mm_loadu_pd(v + i + 2), _mm_mul_pd(factor, _mm_loadu_pd(dv + i + 2)));
    if (_mm_movemask_pd(_mm_cmplt_pd(low, zero)) | _mm_movemask_pd(_mm_cmplt_pd(high, zero)))
      for (int k = i; k < i + 4; ++k) reduce(k);
  }
#endif
  for (; i < count; ++i) reduce(i);
  return step;
}

/// y := beta * y, with beta 0 writing zeros (so a NaN in y is dropped).
void ScaleInto(double* y, int count, double beta) {
  if (beta == 0.0)
    std::fill(y, y + count, 0.0);
  else if (beta != 1.0)
    for (int i = 0; i < count; ++i) y[i] *= beta;
}

/// For each row of G, the positions of its entries in column order.
struct RowIndex {
  std::vector<int> starts;
  std::vector<int> entries;
  std::vector<int> columns;

  explicit RowIndex(const MatrixCCS<double>& G) : starts(G.GetRows() + 1, 0) {
    const int* cs = G.GetColStarts();
    const int* ri = G.GetRowIndices();
    const int count = G.GetNumberOfElements();
    for (int e = 0; e < count; ++e) ++starts[ri[e] + 1];
    for (int i = 0; i < G.GetRows(); ++i) starts[i + 1] += starts[i];
    entries.resize(count);
    columns.resize(count);
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (int j = 0; j < G.GetCols(); ++j)
      for (int e = cs[j]; e < cs[j + 1]; ++e) {
        const int at = next[ri[e]]++;
        entries[at] = e;
        columns[at] = j;
      }
  }
};

/// K := the pattern with the values (zeros when none are given).
void SetPattern(MatrixCCS<double>& K, int n, const std::vector<int>& starts, const std::vector<int>& rows,
                const std::vector<double>& values) {
  const std::vector<double> zeros(values.empty() ? rows.size() : 0, 0.0);
  K.Allocate(n, n, starts[n]);
  K.SetData(starts.data(), rows.data(), values.empty() ? zeros.data() : values.data());
}

}  // namespace

namespace {

/// Bit i of the result: v[i] != 0, for count <= 64 values. The matrices
/// are mostly zero in a pattern as good as random, so a scan that branched
/// on each element would mispredict at every non-zero one.
uint64_t NonZeroMask(const double* v, int count, int& nonZero) {
  uint64_t mask = 0;
  int i = 0;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; i + 2 <= count; i += 2) {
    const int bits = _mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(v + i), zero));
    mask |= static_cast<uint64_t>(bits) << i;
    nonZero += (bits & 1) + (bits >> 1);
  }
#endif
  for (; i < count; ++i) {
    mask |= static_cast<uint64_t>(v[i] != 0.0) << i;
    nonZero += v[i] != 0.0;
  }
  return mask;
}

}  // namespace

void SparseMirror::Build(const MatrixFC<double>& M) {
  rows = M.GetRows();
  cols = M.GetCols();
  const int total = M.GetNumberOfElements();
  const double* m = M.GetData();
  // The pattern in masks of 64 rows, column by column.
  const int chunks = (rows + 63) / 64;
  std::vector<uint64_t> masks(static_cast<size_t>(chunks) * cols);
  int count = 0;
  for (int j = 0; j < cols; ++j)
    for (int c = 0; c < chunks; ++c) {
      masks[static_cast<size_t>(j) * chunks + c] =
          NonZeroMask(m + static_cast<int64_t>(j) * rows + 64 * c, std::min(64, rows - 64 * c), count);
    }
  sparse = total > 0 && 4 * static_cast<int64_t>(count) <= total;
  starts.assign(cols + 1, 0);
  index.clear();
  values.clear();
  sums_.assign(cols, 0.0);
  groups_.clear();
  if (!sparse) return BuildGramPairs();
  index.resize(count);
  values.resize(count);
  int k = 0;
  for (int j = 0; j < cols; ++j) {
    const double* column = m + static_cast<int64_t>(j) * rows;
    for (int c = 0; c < chunks; ++c)
      for (uint64_t mask = masks[static_cast<size_t>(j) * chunks + c]; mask != 0; mask &= mask - 1) {
        const int i = 64 * c + __builtin_ctzll(mask);
        index[k] = i;
        values[k++] = column[i];
      }
    starts[j + 1] = k;
  }
  rowStarts.assign(rows + 1, 0);
  for (const int r : index) ++rowStarts[r + 1];
  for (int r = 0; r < rows; ++r) rowStarts[r + 1] += rowStarts[r];
  rowIndex.resize(count);
  rowValues.resize(count);
  std::vector<int> next(rowStarts.begin(), rowStarts.end() - 1);
  for (int j = 0; j < cols; ++j)
    for (int e = starts[j]; e < starts[j + 1]; ++e) {
      const int at = next[index[e]]++;
      rowIndex[at] = j;
      rowValues[at] = values[e];
    }
  BuildGramPairs();
  BuildColumnGroups();
}

void SparseMirror::BuildGramPairs() {
  // A plan of the Gram products pays where columns are short (loops of one
  // to four entries mispredict at nearly every column); long columns would
  // make it large, and there the loops run well anyway.
  pairs_.clear();
  int64_t count = 0;
  for (int c = 0; c < cols; ++c) {
    const int64_t length = starts[c + 1] - starts[c];
    count += length * (length + 1) / 2;
  }
  if (!sparse || count > 8 * static_cast<int64_t>(index.size())) return;
  pairs_.resize(count);
  GramPair* pair = pairs_.data();
  for (int c = 0; c < cols; ++c)
    for (int a = starts[c]; a < starts[c + 1]; ++a)
      for (int b = starts[c]; b <= a; ++b) *pair++ = {index[a] + index[b] * rows, a, b, c};
}

namespace {

/// y_r := step(... step(y_r, v_e1, x_c1) ..., v_ek, x_ck) over the entries
/// of row r in column order, four rows at a time: each row's sum is a chain
/// of dependent additions, and four chains overlap where one would wait.
template <typename Step>
void RowChains(const SparseMirror& M, const double* __restrict x, double* __restrict y, Step step) {
  const int* __restrict rs = M.rowStarts.data();
  const int* __restrict ri = M.rowIndex.data();
  const double* __restrict rv = M.rowValues.data();
  int r = 0;
  for (; r + 4 <= M.rows; r += 4) {
    double s0 = y[r], s1 = y[r + 1], s2 = y[r + 2], s3 = y[r + 3];
    const int e0 = rs[r], e1 = rs[r + 1], e2 = rs[r + 2], e3 = rs[r + 3], e4 = rs[r + 4];
    const int common = std::min(std::min(e1 - e0, e2 - e1), std::min(e3 - e2, e4 - e3));
    for (int t = 0; t < common; ++t) {
      s0 = step(s0, rv[e0 + t], x[ri[e0 + t]]);
      s1 = step(s1, rv[e1 + t], x[ri[e1 + t]]);
      s2 = step(s2, rv[e2 + t], x[ri[e2 + t]]);
      s3 = step(s3, rv[e3 + t], x[ri[e3 + t]]);
    }
    for (int e = e0 + common; e < e1; ++e) s0 = step(s0, rv[e], x[ri[e]]);
    for (int e = e1 + common; e < e2; ++e) s1 = step(s1, rv[e], x[ri[e]]);
    for (int e = e2 + common; e < e3; ++e) s2 = step(s2, rv[e], x[ri[e]]);
    for (int e = e3 + common; e < e4; ++e) s3 = step(s3, rv[e], x[ri[e]]);
    y[r] = s0, y[r + 1] = s1, y[r + 2] = s2, y[r + 3] = s3;
  }
  for (; r < M.rows; ++r) {
    double sum = y[r];
    for (int e = rs[r]; e < rs[r + 1]; ++e) sum = step(sum, rv[e], x[ri[e]]);
    y[r] = sum;
  }
}

}  // namespace

void SparseMirror::Mul(const double* x, double* y, double alpha, double beta) const {
  ScaleInto(y, rows, beta);
  // Each row's products added in column order: the sums of the
  // column-by-column product, to the bit.
  RowChains(*this, x, y, [alpha](double sum, double v, double xv) { return sum + v * (alpha * xv); });
}

void SparseMirror::SubtractMul(const double* x, double* y) const {
  RowChains(*this, x, y, [](double sum, double v, double xv) { return sum - v * xv; });
}

namespace {

/// x_j += the products of each column of the group, in row order; L > 0 is
/// the group's length when it is known at compile time.
template <int L>
void AddGroupProducts(int length, int count, const int* __restrict columns, const int* __restrict index,
                      const double* __restrict values, const double* __restrict y, double* __restrict x) {
  const int k = L > 0 ? L : length;
  for (int t = 0; t < count; ++t) {
    double sum = x[columns[t]];
    for (int q = 0; q < k; ++q) sum += values[t * k + q] * y[index[t * k + q]];
    x[columns[t]] = sum;
  }
}

}  // namespace

void SparseMirror::BuildColumnGroups() {
  groups_.clear();
  std::vector<int> group(rows + 1, -1);
  for (int j = 0; j < cols; ++j) {
    const int length = starts[j + 1] - starts[j];
    if (length == 0) continue;
    if (group[length] < 0) {
      group[length] = static_cast<int>(groups_.size());
      groups_.push_back({length, {}, {}, {}});
    }
    ColumnGroup& g = groups_[group[length]];
    g.columns.push_back(j);
    g.index.insert(g.index.end(), index.begin() + starts[j], index.begin() + starts[j + 1]);
    g.values.insert(g.values.end(), values.begin() + starts[j], values.begin() + starts[j + 1]);
  }
}

void SparseMirror::AddMulT(const double* y, double* x) const {
  for (const ColumnGroup& g : groups_) {
    const int count = static_cast<int>(g.columns.size());
    const int* c = g.columns.data();
    const int* i = g.index.data();
    const double* v = g.values.data();
    switch (g.length) {
      case 1:
        AddGroupProducts<1>(1, count, c, i, v, y, x);
        break;
      case 2:
        AddGroupProducts<2>(2, count, c, i, v, y, x);
        break;
      case 3:
        AddGroupProducts<3>(3, count, c, i, v, y, x);
        break;
      case 4:
        AddGroupProducts<4>(4, count, c, i, v, y, x);
        break;
      default:
        AddGroupProducts<0>(g.length, count, c, i, v, y, x);
    }
  }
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
  for (int j = 0; j < cols; ++j) {
    const double xj = x[j] * w[j];
    for (int e = starts[j]; e < starts[j + 1]; ++e) y[index[e]] -= values[e] * xj;
  }
}

void SparseMirror::NegateAddMulTScaled(const double* y, const double* w, double* x) const {
  for (int j = 0; j < cols; ++j) {
    double sum = x[j];
    for (int e = starts[j]; e < starts[j + 1]; ++e) sum += values[e] * y[index[e]];
    x[j] = -sum * w[j];
  }
}

void SparseMirror::WeightedGram(const double* weight, double* S) const {
  for (int j = 0; j < rows; ++j) std::fill(S + j + static_cast<int64_t>(j) * rows, S + (j + 1) * rows, 0.0);
  if (!pairs_.empty()) {
    const double* __restrict v = values.data();
    for (const GramPair& pair : pairs_) S[pair.position] += (weight[pair.column] * v[pair.first]) * v[pair.second];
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

void MulSparse(const MatrixCCS<double>& M, const double* x, double* y, bool transposed, double alpha, double beta) {
  const int* cs = M.GetColStarts();
  const int* ri = M.GetRowIndices();
  const double* v = M.GetValues();
  const int cols = M.GetCols();
  if (!transposed) {
    ScaleInto(y, M.GetRows(), beta);
    for (int j = 0; j < cols; ++j) {
      const double xj = alpha * x[j];
      for (int e = cs[j]; e < cs[j + 1]; ++e) y[ri[e]] += v[e] * xj;
    }
    return;
  }
  for (int j = 0; j < cols; ++j) {
    double sum = 0.0;
    for (int e = cs[j]; e < cs[j + 1]; ++e) sum += v[e] * x[ri[e]];
    y[j] = (beta == 0.0 ? 0.0 : beta * y[j]) + alpha * sum;
  }
}

void MulDense(const MatrixFC<double>& M, const double* x, double* y, bool transposed, double alpha, double beta) {
  int rows = M.GetRows(), cols = M.GetCols();
  const int length = transposed ? cols : rows;
  if (length == 0) return;
  if ((transposed ? rows : cols) == 0) {
    ScaleInto(y, length, beta);
    return;
  }
  char trans = transposed ? 'T' : 'N';
  int lda = std::max(1, rows), one = 1;
  BLASFUNC(dgemv)
  (&trans, &rows, &cols, &alpha, const_cast<double*>(M.GetData()), &lda, const_cast<double*>(x), &one, &beta, y, &one);
}

int FindEntry(const MatrixCCS<double>& K, int r, int j) {
  const int* ri = K.GetRowIndices();
  const int* first = ri + K.GetColStarts()[j];
  const int* last = ri + K.GetColStarts()[j + 1];
  const int* at = std::lower_bound(first, last, r);
  return at != last && *at == r ? static_cast<int>(at - ri) : -1;
}

void MergePattern(MatrixCCS<double>& K, const int* starts, const int* rows) {
  const int n = K.GetCols();
  const int* cs = K.GetColStarts();
  const int* ri = K.GetRowIndices();
  const double* v = K.GetValues();
  std::vector<int> newStarts(n + 1, 0), newRows, column;
  std::vector<double> newValues;
  for (int j = 0; j < n; ++j) {
    column.assign(ri + cs[j], ri + cs[j + 1]);
    for (int e = starts[j]; e < starts[j + 1]; ++e)
      if (rows[e] >= j) column.push_back(rows[e]);
    std::sort(column.begin(), column.end());
    column.erase(std::unique(column.begin(), column.end()), column.end());
    int old = cs[j];
    for (int r : column) {
      newRows.push_back(r);
      const bool kept = old < cs[j + 1] && ri[old] == r;
      newValues.push_back(kept ? v[old++] : 0.0);
    }
    newStarts[j + 1] = static_cast<int>(newRows.size());
  }
  SetPattern(K, n, newStarts, newRows, newValues);
}

void ExpandToLowerTriangle(MatrixCCS<double>& K) {
  const int n = K.GetCols();
  std::vector<int> starts(n + 1, 0), rows;
  for (int j = 0; j < n; ++j) {
    starts[j + 1] = starts[j] + n - j;
    for (int r = j; r < n; ++r) rows.push_back(r);
  }
  MergePattern(K, starts.data(), rows.data());
}

void BuildGramPattern(const MatrixCCS<double>& G, MatrixCCS<double>& K) {
  const int n = G.GetCols();
  if (HasSingleEntryRows(G)) {
    // Bound rows: no two columns share a row, so G^T G is diagonal.
    std::vector<int> starts(n + 1, 0), rows;
    rows.reserve(n);
    for (int j = 0; j < n; ++j) {
      if (G.GetColStarts()[j + 1] > G.GetColStarts()[j]) rows.push_back(j);
      starts[j + 1] = static_cast<int>(rows.size());
    }
    return SetPattern(K, n, starts, rows, {});
  }
  const RowIndex byRow(G);
  const int* cs = G.GetColStarts();
  const int* ri = G.GetRowIndices();
  std::vector<int> starts(n + 1, 0), rows, marker(n, -1), column;
  for (int j = 0; j < n; ++j) {
    column.clear();
    for (int q = cs[j]; q < cs[j + 1]; ++q) {
      const int i = ri[q];
      for (int t = byRow.starts[i]; t < byRow.starts[i + 1]; ++t) {
        const int c = byRow.columns[t];
        if (c >= j && marker[c] != j) {
          marker[c] = j;
          column.push_back(c);
        }
      }
    }
    std::sort(column.begin(), column.end());
    rows.insert(rows.end(), column.begin(), column.end());
    starts[j + 1] = static_cast<int>(rows.size());
  }
  SetPattern(K, n, starts, rows, {});
}

void GramPlan::Build(const MatrixCCS<double>& G, const MatrixCCS<double>& K) {
  const int n = G.GetCols();
  if (HasSingleEntryRows(G)) {
    // Bound rows: each entry meets only itself, on its column's diagonal.
    const int* cs = G.GetColStarts();
    const int count = G.GetNumberOfElements();
    slot.resize(count);
    p.resize(count);
    q.resize(count);
    for (int j = 0; j < n; ++j)
      for (int e = cs[j]; e < cs[j + 1]; ++e) {
        slot[e] = FindEntry(K, j, j);
        if (slot[e] < 0) throw std::logic_error("GramPlan: K lacks an entry of G^T G");
        p[e] = q[e] = e;
      }
    return;
  }
  const RowIndex byRow(G);
  const int* cs = G.GetColStarts();
  const int* ri = G.GetRowIndices();
  const int* kcs = K.GetColStarts();
  const int* kri = K.GetRowIndices();
  std::vector<int> position(n, -1);
  slot.clear();
  p.clear();
  q.clear();
  for (int j = 0; j < n; ++j) {
    for (int e = kcs[j]; e < kcs[j + 1]; ++e) position[kri[e]] = e;
    for (int b = cs[j]; b < cs[j + 1]; ++b) {
      const int i = ri[b];
      for (int t = byRow.starts[i]; t < byRow.starts[i + 1]; ++t) {
        const int c = byRow.columns[t];
        if (c < j) continue;
        if (position[c] < 0) throw std::logic_error("GramPlan: K lacks an entry of G^T G");
        slot.push_back(position[c]);
        p.push_back(byRow.entries[t]);
        q.push_back(b);
      }
    }
    for (int e = kcs[j]; e < kcs[j + 1]; ++e) position[kri[e]] = -1;
  }
}

void GramPlan::Assemble(const MatrixCCS<double>& Gs, MatrixCCS<double>& K) const {
  double* kv = K.GetValues();
  std::fill(kv, kv + K.GetNumberOfElements(), 0.0);
  const double* g = Gs.GetValues();
  const size_t count = slot.size();
  for (size_t t = 0; t < count; ++t) kv[slot[t]] += g[p[t]] * g[q[t]];
}

double MaxStep(const double* v, const double* dv, int count, double start) { return MaxStepKernel(v, dv, count, start); }

Centring CalcCentring(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha,
                      double gap, bool merit, double* zinv) {
  double gapA = 0.0;
  for (int i = 0; i < m; ++i) gapA += (z[i] + alpha * dz[i]) * (s[i] + alpha * ds[i]);
  double sigma = std::pow(gapA / gap, 3);
  if (merit) sigma = std::min(sigma, 0.5 * gapA / gap);
  ReciprocalsKernel(z, m, zinv);
  return {sigma, gap / m};
}

bool Scaling(const double* num, const double* den, int count, double* d, double* inverse) {
  return ScalingKernel(num, den, count, d, inverse);
}

void Reciprocals(const double* v, int count, double* inverse) { ReciprocalsKernel(v, count, inverse); }

double Norm2(const LinAlg::MatrixF<double>& v) {
  const double* x = v.GetData();
  const int count = v.GetNumberOfElements();
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += x[i] * x[i];
  if (sum > 1e-280 && sum < 1e280) return std::sqrt(sum);
  return v.Nrm2();
}

std::string FormatIterationLine(int k, double pcost, double dcost, const double* narrow, int narrowCount) {
  char buffer[64];
  std::string line;
  std::snprintf(buffer, sizeof buffer, "%2d:%11.3e%11.3e", k, pcost, dcost);
  line = buffer;
  for (int i = 0; i < narrowCount; ++i) {
    std::snprintf(buffer, sizeof buffer, "%9.1e", narrow[i]);
    line += buffer;
  }
  line += '\n';
  return line;
}

bool CholeskyLower(MatrixFC<double>& M) { return M.Potrf('L') == 0; }

void CholeskySolve(const MatrixFC<double>& L, LinAlg::MatrixF<double>& v) { L.Potrs(v, 'L'); }

}  // namespace AMath::Opt::detail
