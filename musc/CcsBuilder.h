#pragma once
/// Assembly of compressed-column matrices from entries given in any order,
/// shared by the criteria and the sparse kernel (set-up only).

#include <vector>

#include "math/MatrixCCS.h"

namespace AMusc::detail {

/// Collects (row, column, value) entries; entries at one place add up.
class CcsBuilder {
 public:
  CcsBuilder(int rows, int cols) : rows_(rows), cols_(cols) {}
  void Add(int row, int col, double value) { entries_.push_back({col, row, static_cast<int>(entries_.size()), value}); }
  /// The matrix; explicit zeros are kept, so the pattern does not depend on
  /// the values.
  AMath::LinAlg::MatrixCCS<double> Build() const;
  /// The same matrix into `target`: where target already has its pattern
  /// only the values are written, and once the builder's own scratch has
  /// grown to the size nothing is allocated (a criterion renewed for the
  /// next step of a run).
  void BuildInto(AMath::LinAlg::MatrixCCS<double>& target);
  /// Empty again, of the given size; the storage stays.
  void Restart(int rows, int cols);

 private:
  struct Entry {
    int col;
    int row;
    /// Position of the entry among those added, so that entries at one
    /// place add up in the order they came.
    int order;
    double value;
  };
  /// The columns' starts, rows and values of entries sorted by column, then
  /// row, then order; entries at one place add up.
  static void Compress(const std::vector<Entry>& sorted, int cols, std::vector<int>& starts, std::vector<int>& rows,
                       std::vector<double>& values);

  int rows_;
  int cols_;
  std::vector<Entry> entries_;
  std::vector<Entry> sorted_;
  std::vector<int> starts_;
  std::vector<int> rowIndices_;
  std::vector<double> values_;
};

}  // namespace AMusc::detail
