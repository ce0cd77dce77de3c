/*
 * Checks the stiffness matrix and its inverse that SPSheetPos builds for a grid of points joined
 * by springs. Parameterised cases compare both with stored reference blocks, along with the sparse
 * pattern. The remaining tests cover tiny grids, the uniform rebuild, the build from listed
 * springs and the error raised when no spring holds the points. Coordinates are stored as all x,
 * then all y, then all z, so a grid of n points gives a 3n by 3n matrix.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "VynModelLib/SPSheetPos.h"
#include "WrapTestUtil.h"

using wraptest::OrNull;
using wraptest::StiffnessCase;

namespace {

class StiffnessReference : public testing::TestWithParam<StiffnessCase> {};

std::unique_ptr<SPSheetPos> Make(const StiffnessCase& c) {
  return std::make_unique<SPSheetPos>(c.nAxial, c.nLat, c.longitudinal, c.lateral, 1, SPSolverModes,
                                      OrNull(c.longitudinalRatios), OrNull(c.lateralRatios));
}

/// P against three copies of the reference block, entry by entry.
void ExpectBlocks(const AMath::LinAlg::MatrixFC<double>& dense, const std::vector<double>& block, int n, double tol) {
  // A failed assertion here leaves only this helper; the calling test carries on with its next
  // line.
  ASSERT_EQ(dense.GetRows(), 3 * n);
  for (int r = 0; r < 3 * n; ++r)
    for (int c = 0; c < 3 * n; ++c) {
      // The block is column-major and coordinates do not couple. With n = 12, entry (14, 13) lies
      // in the y block and reads block[2 + 1 * 12], while (14, 1) mixes y with x and must be 0.
      const double expected = r / n == c / n ? block[r % n + (c % n) * n] : 0.0;
      EXPECT_NEAR(dense(r, c), expected, tol * (1.0 + std::fabs(expected))) << r << "," << c;
    }
}

TEST_P(StiffnessReference, MatchesSpringAssemblyAndInverse) {
  const StiffnessCase& c = GetParam();
  auto p = Make(c);
  const int n = c.nAxial * c.nLat;
  // Each coordinate block holds n diagonal entries plus two per spring between neighbouring
  // points. A line has n - 1 such springs, giving 3 * (3n - 2). A 2 by 2 sheet has four, giving 3
  // * (4 + 8) = 36.
  const int expectedCount = c.nLat < 2 ? 9 * n - 6 : c.nLat * (15 * c.nAxial - 6) - 6 * c.nAxial;
  EXPECT_EQ(p->Stiffness.GetNumberOfElements(), expectedCount);
  const int* starts = p->Stiffness.GetColStarts();
  const int* rows = p->Stiffness.GetRowIndices();
  // Strictly rising rows mean that each column is sorted and has no duplicate entry.
  for (int j = 0; j < 3 * n; ++j)
    for (int e = starts[j] + 1; e < starts[j + 1]; ++e) EXPECT_LT(rows[e - 1], rows[e]) << "column " << j;
  ExpectBlocks(p->Stiffness.ToDense(), c.block, n, 1e-14);
  ExpectBlocks(p->StiffnessInverse, c.inverse, n, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Cases, StiffnessReference, testing::ValuesIn(wraptest::StiffnessCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SPSheetStiffness, SmallCases) {
  SPSheetPos line(1, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  EXPECT_EQ(line.Stiffness.GetNumberOfElements(), 3);
  EXPECT_DOUBLE_EQ(line.Stiffness.ToDense()(2, 2), 4.0);
  SPSheetPos sheet(2, 2, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  EXPECT_EQ(sheet.Stiffness.GetNumberOfElements(), 36);
}

TEST(SPSheetStiffness, UniformBuildIgnoresTables) {
  const auto& cases = wraptest::StiffnessCases();
  const StiffnessCase& ratios = cases[4];
  const StiffnessCase& uniform = cases[3];
  // The cases are picked by position, so this stops the test if the reference list is reordered.
  ASSERT_EQ(std::string(ratios.name), "Sheet3x4Ratios");
  auto p = Make(ratios);
  const auto tables = p->LongitudinalTable;
  p->BuildUniformSheetStiffness();
  ExpectBlocks(p->Stiffness.ToDense(), uniform.block, 12, 1e-14);
  ExpectBlocks(p->StiffnessInverse, uniform.inverse, 12, 1e-10);
  EXPECT_EQ(p->LongitudinalTable(1, 1), tables(1, 1));
}

// Listed springs against the table build with the same springs changed in
// the tables: a scaled longitudinal spring, a strengthened lateral one, and
// pairs given later point first.
TEST(SPSheetStiffness, SpringListsMatchChangedTables) {
  struct Case {
    const char* name;
    std::vector<int> first, second;
    std::vector<double> factors;
  };
  const int nA = 3, nL = 4;
  const Case cases[] = {{"none", {}, {}, {}},
                        {"longitudinal", {5}, {9}, {2.5}},
                        {"longitudinalReversed", {9}, {5}, {2.5}},
                        {"lateralSummed", {6, 7}, {7, 6}, {0.5, 0.25}},
                        {"both", {1, 10}, {5, 11}, {0.5, 2.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPSheetPos listed(nA, nL, 1.5, 0.7, 1, SPSolverModes, nullptr, nullptr);
    listed.BuildSheetStiffnessWithSprings(c.first, c.second, c.factors);
    SPSheetPos tabled(nA, nL, 1.5, 0.7, 1, SPSolverModes, nullptr, nullptr);
    std::vector<double> longScale(tabled.LongitudinalTable.GetNumberOfElements(), 0.0);
    for (size_t k = 0; k < c.first.size(); ++k) {
      const int a = std::min(c.first[k], c.second[k]), b = std::max(c.first[k], c.second[k]);
      // The spring belongs to its later point b, and the table has nA + 1 rows per column. Pair 5
      // and 9 gives row 2, column 1, so element 2 + 1 * 4 = 6 is scaled by 2.5.
      if (b - a == nL) longScale[b / nL + (b % nL) * (nA + 1)] += c.factors[k];
      // A lateral factor adds stiffness in units of the longitudinal 1.5 instead of scaling the
      // entry. Pair 6 and 7 listed twice adds 4 * 1.5 * (0.5 + 0.25) = 4.5 at (1, 2).
      if (b - a == 1) tabled.LateralTable(a / nL, a % nL) += nL * 1.5 * c.factors[k];
    }
    // Zero marks a spring that no pair listed, which keeps its table value.
    for (size_t e = 0; e < longScale.size(); ++e)
      if (longScale[e] != 0.0) tabled.LongitudinalTable[static_cast<int>(e)] *= longScale[e];
    tabled.BuildSheetStiffness();
    const auto a = listed.Stiffness.ToDense(), b = tabled.Stiffness.ToDense();
    for (int e = 0; e < a.GetNumberOfElements(); ++e) EXPECT_DOUBLE_EQ(a[e], b[e]) << e;
  }
  SPSheetPos p(nA, nL, 1.5, 0.7, 1, SPSolverModes, nullptr, nullptr);
  // Twelve points are numbered 0 to 11, so 12 is the first index out of range.
  EXPECT_THROW(p.BuildSheetStiffnessWithSprings({0}, {12}, {1.0}), std::out_of_range);
  EXPECT_THROW(p.BuildSheetStiffnessWithSprings({0}, {1}, {}), std::out_of_range);
}

TEST(SPSheetStiffness, SingularStiffnessWritesOneLineAndThrows) {
  // Without longitudinal springs and with lateral ones of no stiffness
  // nothing holds the points.
  const std::vector<double> noLongitudinal(3 * 2, 0.0);
  std::ostringstream captured;
  std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
  bool threw = false;
  try {
    // The error must come out of the constructor, which already builds the stiffness.
    SPSheetPos p(2, 2, 1.0, 0.0, 1, SPSolverFull, noLongitudinal.data(), nullptr);
  } catch (const t_ErrVal& error) {
    threw = error.IsSameAs(SPSheetErr::SingularStiffness());
  }
  std::cerr.rdbuf(old);
  EXPECT_TRUE(threw);
  const std::string line = captured.str();
  EXPECT_EQ(line.rfind("Singular matrix in calculation of 2D stiffness matrix: ", 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(line.back(), '\n');
}

}  // namespace
