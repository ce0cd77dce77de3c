// The kept builder's compression against the one-off Build, which sorts with
// std::stable_sort: the same pattern and, to the bit, the same values, also
// where entries at one place only add up exactly in the order they came.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "math/MatrixCCS.h"
#include "musc/CcsBuilder.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMusc::detail::CcsBuilder;

struct Entry {
  int row, col;
  double value;
};

struct Case {
  const char* name;
  int rows, cols;
  std::vector<Entry> entries;
};

void Fill(CcsBuilder& builder, const Case& c) {
  for (const Entry& e : c.entries) builder.Add(e.row, e.col, e.value);
}

void ExpectSame(const MatrixCCS<double>& built, const MatrixCCS<double>& expected) {
  ASSERT_EQ(built.GetRows(), expected.GetRows());
  ASSERT_EQ(built.GetCols(), expected.GetCols());
  const int count = expected.GetNumberOfElements();
  ASSERT_EQ(built.GetNumberOfElements(), count);
  for (int j = 0; j <= expected.GetCols(); ++j) EXPECT_EQ(built.GetColStarts()[j], expected.GetColStarts()[j]) << j;
  for (int e = 0; e < count; ++e) {
    EXPECT_EQ(built.GetRowIndices()[e], expected.GetRowIndices()[e]) << e;
    EXPECT_EQ(std::memcmp(&built.GetValues()[e], &expected.GetValues()[e], sizeof(double)), 0)
        << e << ": " << built.GetValues()[e] << " against " << expected.GetValues()[e];
  }
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"column by column", 4, 3, {{0, 0, 1.0}, {2, 0, 2.0}, {1, 1, 3.0}, {0, 2, 4.0}, {3, 2, 5.0}}},
      // Bounds as the criteria add them: a block of upper bounds, then one
      // of lower bounds over the same columns.
      {"two blocks over the same columns", 4, 2, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 0, -1.0}, {3, 1, -1.0}}},
      {"rows unordered within a column", 5, 2, {{4, 1, 1.0}, {0, 1, 2.0}, {3, 0, 3.0}, {2, 1, 4.0}, {1, 0, 5.0}}},
      // 1e16 + 1 - 1e16 is 0, 1e16 - 1e16 + 1 is 1: only the order the
      // entries came in gives Build's value.
      {"one place added up in order", 2, 2, {{1, 1, 1e16}, {0, 0, 7.0}, {1, 1, 1.0}, {1, 1, -1e16}, {0, 1, 2.0}}},
      {"empty columns and no entries at all", 3, 4, {}},
      {"empty columns between", 3, 4, {{2, 3, 1.0}, {0, 0, 2.0}, {1, 3, 3.0}}},
  };
  return cases;
}

TEST(CcsBuilder, BuildIntoGivesBuildsMatrix) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    CcsBuilder builder(c.rows, c.cols);
    Fill(builder, c);
    MatrixCCS<double> target;
    builder.BuildInto(target);
    ExpectSame(target, builder.Build());
  }
}

// One builder and one target through all cases in turn, then through them
// again: the kept scratch and a target holding another pattern (or the same
// one, values only) must not leak into the next matrix.
TEST(CcsBuilder, AKeptBuilderAndTargetFollowEveryNewPattern) {
  CcsBuilder builder(1, 1);
  MatrixCCS<double> target;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
      builder.Restart(c.rows, c.cols);
      Fill(builder, c);
      builder.BuildInto(target);
      CcsBuilder fresh(c.rows, c.cols);
      Fill(fresh, c);
      ExpectSame(target, fresh.Build());
      builder.Restart(c.rows, c.cols);
      Fill(builder, c);
      builder.BuildInto(target);
      ExpectSame(target, fresh.Build());
    }
  }
}

}  // namespace
