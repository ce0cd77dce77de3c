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
  void Add(int row, int col, double value) { entries_.push_back({col, row, value}); }
  /// The matrix; explicit zeros are kept, so the pattern does not depend on
  /// the values.
  AMath::LinAlg::MatrixCCS<double> Build() const;

 private:
  struct Entry {
    int col;
    int row;
    double value;
  };
  int rows_;
  int cols_;
  std::vector<Entry> entries_;
};

}  // namespace AMusc::detail
