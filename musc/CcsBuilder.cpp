#include "musc/CcsBuilder.h"

#include <algorithm>

namespace AMusc::detail {

AMath::LinAlg::MatrixCCS<double> CcsBuilder::Build() const {
  std::vector<Entry> sorted = entries_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  std::vector<int> starts(cols_ + 1, 0), rows;
  std::vector<double> values;
  for (size_t e = 0; e < sorted.size(); ++e) {
    if (!rows.empty() && e > 0 && sorted[e - 1].col == sorted[e].col && sorted[e - 1].row == sorted[e].row) {
      values.back() += sorted[e].value;
      continue;
    }
    rows.push_back(sorted[e].row);
    values.push_back(sorted[e].value);
    ++starts[sorted[e].col + 1];
  }
  for (int j = 0; j < cols_; ++j) starts[j + 1] += starts[j];
  return AMath::LinAlg::MatrixCCS<double>(rows_, cols_, static_cast<int>(values.size()), starts.data(), rows.data(),
                                          values.data());
}

}  // namespace AMusc::detail
