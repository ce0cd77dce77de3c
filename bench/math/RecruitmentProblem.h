#pragma once
// The muscle-recruitment problem of a full-body gait model that the
// solver and criterion benchmarks share: 300 muscles (activities in [0, 1])
// and 50 equilibrium equations, each muscle spanning 1 to 4 of them, from a
// fixed 64-bit LCG (the generator of tests/math/QpsReader.cpp, so CVXOPT's
// figure in CvxBench.cpp is for this very problem).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"

namespace osmira::bench {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;

inline constexpr int kMuscles = 300;
inline constexpr int kEquations = 50;

/// A x = b with a point of activities in [0.05, 0.5] that satisfies it.
struct Recruitment {
  MatrixFC<double> A{kEquations, kMuscles, 0.0};
  MatrixFC<double> b{kEquations, 1, 0.0};

  Recruitment() {
    uint64_t state = 12345;
    const auto next = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    for (int j = 0; j < kMuscles; ++j) {
      const int count = 1 + static_cast<int>(next() * 4.0);
      std::vector<int> rows;
      if (j < kEquations) rows.push_back(j);
      while (static_cast<int>(rows.size()) < count) {
        const int r = static_cast<int>(next() * kEquations);
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
      }
      for (const int r : rows) {
        const double magnitude = 0.2 + 0.8 * next();
        A(r, j) = next() < 0.5 ? -magnitude : magnitude;
      }
    }
    MatrixFC<double> feasible(kMuscles, 1, 0.0);
    for (int j = 0; j < kMuscles; ++j) feasible[j] = 0.05 + 0.45 * next();
    A.Gemv(feasible, b, 'N', 1.0, 0.0);
  }

  /// [-I; I] for 0 <= x <= 1, with a last column of zeros when `extra`.
  static MatrixCCS<double> Bounds(int extra) {
    std::vector<int> starts(kMuscles + extra + 1, 0), rows;
    std::vector<double> values;
    for (int j = 0; j < kMuscles; ++j) {
      rows.insert(rows.end(), {j, kMuscles + j});
      values.insert(values.end(), {-1.0, 1.0});
      starts[j + 1] = 2 * (j + 1);
    }
    if (extra) starts[kMuscles + 1] = starts[kMuscles];
    return MatrixCCS<double>(2 * kMuscles, kMuscles + extra, static_cast<int>(values.size()), starts.data(),
                             rows.data(), values.data());
  }
  static MatrixFC<double> BoundValues() {
    MatrixFC<double> h(2 * kMuscles, 1, 0.0);
    for (int j = 0; j < kMuscles; ++j) h[kMuscles + j] = 1.0;
    return h;
  }
};

/// The data of one linear program of the iterative min/max criterion: t over
/// (x, t) with x_i - t <= 0, 0 <= x <= 1 and [A 0] (x, t) = b, as G z <= h,
/// A z = b with objective c.
struct ConeMinMax {
  MatrixCCS<double> G;
  MatrixFC<double> h{3 * kMuscles, 1, 0.0};
  MatrixFC<double> A{kEquations, kMuscles + 1, 0.0};
  MatrixFC<double> c{kMuscles + 1, 1, 0.0};

  explicit ConeMinMax(const MatrixFC<double>& equations) : G(Rows()) {
    for (int j = 0; j < kMuscles; ++j) h[2 * kMuscles + j] = 1.0;
    A.SetBlock(equations.GetData(), 0, kEquations - 1, 0, kMuscles - 1);
    c[kMuscles] = 1.0;
  }

 private:
  static MatrixCCS<double> Rows() {
    std::vector<int> starts(kMuscles + 2, 0), rows;
    std::vector<double> values;
    for (int j = 0; j < kMuscles; ++j) {
      rows.insert(rows.end(), {j, kMuscles + j, 2 * kMuscles + j});
      values.insert(values.end(), {1.0, -1.0, 1.0});
      starts[j + 1] = static_cast<int>(rows.size());
    }
    for (int j = 0; j < kMuscles; ++j) {
      rows.push_back(j);
      values.push_back(-1.0);
    }
    starts[kMuscles + 1] = static_cast<int>(rows.size());
    return MatrixCCS<double>(3 * kMuscles, kMuscles + 1, static_cast<int>(values.size()), starts.data(), rows.data(),
                             values.data());
  }
};

inline const Recruitment& Problem() {
  static const Recruitment problem;
  return problem;
}

}  // namespace osmira::bench
