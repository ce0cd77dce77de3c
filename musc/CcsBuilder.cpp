#include "musc/CcsBuilder.h"

#include <algorithm>

namespace AMusc::detail {

void CcsBuilder::Compress(const std::vector<Entry>& sorted, int cols, std::vector<int>& starts, std::vector<int>& rows,
                          std::vector<double>& values) {
  starts.assign(cols + 1, 0);
  rows.clear();
  values.clear();
  for (size_t e = 0; e < sorted.size(); ++e) {
    if (!rows.empty() && e > 0 && sorted[e - 1].col == sorted[e].col && sorted[e - 1].row == sorted[e].row) {
      values.back() += sorted[e].value;
      continue;
    }
    rows.push_back(sorted[e].row);
    values.push_back(sorted[e].value);
    ++starts[sorted[e].col + 1];
  }
  for (int j = 0; j < cols; ++j) starts[j + 1] += starts[j];
}

AMath::LinAlg::MatrixCCS<double> CcsBuilder::Build() const {
  std::vector<Entry> sorted = entries_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  std::vector<int> starts, rows;
  std::vector<double> values;
  Compress(sorted, cols_, starts, rows, values);
  return AMath::LinAlg::MatrixCCS<double>(rows_, cols_, static_cast<int>(values.size()), starts.data(), rows.data(),
                                          values.data());
}

void CcsBuilder::BuildInto(AMath::LinAlg::MatrixCCS<double>& target) {
  // Build's stable order, by the entries' positions: std::stable_sort would
  // take a buffer every time.
  const auto before = [](const Entry& a, const Entry& b) {
    if (a.col != b.col) return a.col < b.col;
    return a.row != b.row ? a.row < b.row : a.order < b.order;
  };
  // Dealt out by column, which keeps the order the entries came in, so only
  // a column whose rows came unordered needs a sort of its own: the order of
  // one sort by column, row and order, without its n log n every step. The
  // column starts are scratch here; Compress writes them afresh.
  sorted_.resize(entries_.size());
  starts_.assign(static_cast<size_t>(std::max(cols_, 0)) + 1, 0);
  const bool inRange =
      std::all_of(entries_.begin(), entries_.end(), [this](const Entry& e) { return e.col >= 0 && e.col < cols_; });
  if (!inRange) {
    std::copy(entries_.begin(), entries_.end(), sorted_.begin());
    std::sort(sorted_.begin(), sorted_.end(), before);
  } else {
    for (const Entry& e : entries_) ++starts_[static_cast<size_t>(e.col) + 1];
    for (int j = 0; j < cols_; ++j) starts_[j + 1] += starts_[j];
    for (const Entry& e : entries_) sorted_[static_cast<size_t>(starts_[e.col]++)] = e;
    // Each start has moved to its column's end.
    int begin = 0;
    for (int j = 0; j < cols_; ++j) {
      const auto first = sorted_.begin() + begin, last = sorted_.begin() + starts_[j];
      if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
      begin = starts_[j];
    }
  }
  Compress(sorted_, cols_, starts_, rowIndices_, values_);
  const int count = static_cast<int>(values_.size());
  const bool samePattern = target.GetColStarts() != nullptr && target.GetRows() == rows_ && target.GetCols() == cols_ &&
                           target.GetNumberOfElements() == count &&
                           std::equal(starts_.begin(), starts_.end(), target.GetColStarts()) &&
                           std::equal(rowIndices_.begin(), rowIndices_.end(), target.GetRowIndices());
  if (samePattern)
    std::copy(values_.begin(), values_.end(), target.GetValues());
  else
    // No entry arrays for an empty matrix, as Build gives it.
    target =
        AMath::LinAlg::MatrixCCS<double>(rows_, cols_, count, starts_.data(), count > 0 ? rowIndices_.data() : nullptr,
                                         count > 0 ? values_.data() : nullptr);
}

void CcsBuilder::Restart(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  entries_.clear();
}

}  // namespace AMusc::detail
