// The string solvers against dense solves of the same systems written by
// string_solver_references.py (numpy.linalg.solve, scipy's banded solver):
// the version-3 and plain block eliminations in both orders, variable
// couplings, the condensation with its straightening, the small inversions
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/StringSolvers.h"
#include "tests/VynModelLib/support/StringSystemRecord.h"

namespace {

struct StringCase {
  const char* name;
  std::string kind;
  int n, a;
  std::vector<char> free;
  std::vector<double> blocks, rhs, coupling, points, start, end, x, mask;
};

#include "tests/VynModelLib/StringSolverReferences.inc"

using namespace wrapsolve;

// The reference blocks hold a x a matrices padded to 25 numbers.
TEST(StringSolvers, SolveTheTablesOfSmallSystems) {
  for (const StringCase& c : kStringCases) {
    std::vector<double> blocks = c.blocks, rhs = c.rhs;
    StringWork work;
    bool ok = false;
    if (c.kind == "block3")
      ok = SolveBlockTridiagonal3(c.free.data(), c.n, c.n, blocks.data(), rhs.data(), work);
    else if (c.kind == "plain")
      ok = SolveStringSystem(c.free.data(), c.n, blocks.data(), rhs.data(), c.a, false, {}, work);
    else if (c.kind == "coupling")
      ok = SolveBlockTridiagonal(c.free.data(), c.n, blocks.data(), rhs.data(), c.a, c.coupling.data(),
                                 static_cast<int>(c.coupling.size()), true, work);
    else
      ok = SolveStringSystem(c.free.data(), c.n, blocks.data(), rhs.data(), c.a, true,
                             {c.points.data(), c.start.data(), c.end.data()}, work);
    ASSERT_TRUE(ok) << c.name;
    for (size_t i = 0; i < c.x.size(); ++i)
      if (c.mask[i] != 0.0) {
        EXPECT_NEAR(rhs[i], c.x[i], 1e-10 * (1.0 + std::fabs(c.x[i]))) << c.name << " entry " << i;
      }
  }
}

// One workspace serves strings of several sizes, as a line's segments do.
TEST(StringSolvers, AWorkspaceIsReusedAcrossSizes) {
  StringWork work;
  for (int pass = 0; pass < 2; ++pass)
    for (const StringCase& c : kStringCases) {
      if (c.kind != "condensed") continue;
      std::vector<double> blocks = c.blocks, rhs = c.rhs;
      ASSERT_TRUE(SolveStringSystem(c.free.data(), c.n, blocks.data(), rhs.data(), c.a, true,
                                    {c.points.data(), c.start.data(), c.end.data()}, work))
          << c.name;
      for (size_t i = 0; i < c.x.size(); ++i)
        if (c.mask[i] != 0.0) {
          EXPECT_NEAR(rhs[i], c.x[i], 1e-10 * (1.0 + std::fabs(c.x[i]))) << c.name;
        }
    }
}

// A watcher sees each system before its solve and the solution after it:
// the inputs it was shown, solved afresh, give that solution to the bit.
TEST(StringSolvers, AWatcherSeesEachSystemAsItWasSolved) {
  std::vector<wraptest::RecordedSystem> seen;
  std::vector<std::vector<double>> solutions;
  wraptest::gRecordedSystems = &seen;
  StringSystemWatch = &wraptest::RecordSystem;
  StringWork work;
  for (const StringCase& c : kStringCases) {
    if (c.kind != "plain" && c.kind != "condensed") continue;
    std::vector<double> blocks = c.blocks, rhs = c.rhs;
    SolveStringSystem(c.free.data(), c.n, blocks.data(), rhs.data(), c.a, c.kind == "condensed",
                      {c.points.data(), c.start.data(), c.end.data()}, work);
    solutions.push_back(rhs);
  }
  StringSystemWatch = nullptr;
  wraptest::gRecordedSystems = nullptr;
  ASSERT_EQ(seen.size(), solutions.size());
  ASSERT_FALSE(seen.empty());
  StringWork fresh;
  for (size_t k = 0; k < seen.size(); ++k) {
    wraptest::RecordedSystem& s = seen[k];
    EXPECT_EQ(s.solution, std::vector<double>(solutions[k].begin(), solutions[k].begin() + 5 * s.n)) << k;
    const bool solved =
        SolveStringSystem(s.isFree.data(), s.n, s.blocks.data(), s.rhs.data(), s.a, s.condense, s.Geometry(), fresh);
    EXPECT_EQ(solved, s.solved) << k;
    EXPECT_EQ(s.rhs, s.solution) << k;
  }
}

// A string of one mesh point in contact: its block alone is the reduced
// system, with the springs to both via points (1 each) on its position
// diagonal. Solved in a workspace a longer string used first, so that a
// block the solve did not set up itself would be read as that string left
// it. Checked by the product with the block as given plus the springs.
TEST(StringSolvers, AOnePointStringSolvesItsOwnBlockWithBothSprings) {
  const double s = std::sqrt(0.5), t = std::sqrt(1.0 / 3.0);
  const struct {
    int a;
    std::vector<double> m;
  } cases[] = {
      {3, {2.1, -0.3, 0.2, -0.3, 1.8, 0.1, 0.2, 0.1, 2.4}},
      {4, {2.1, -0.3, 0.2, s, -0.3, 1.8, 0.1, s, 0.2, 0.1, 2.4, 0, s, s, 0, 0}},
      {5, {2.1, -0.3, 0.2, s, t, -0.3, 1.8, 0.1, s, t, 0.2, 0.1, 2.4, 0, t, s, s, 0, 0, 0, t, t, t, 0, 0}},
  };
  const double point[3] = {0.1, 0.2, 0.3}, start[3] = {-1.0, 0.0, 0.0}, end[3] = {1.0, 0.5, 0.0};
  for (const auto& c : cases) {
    StringWork work;
    for (const StringCase& longer : kStringCases) {
      if (longer.kind != "condensed") continue;
      std::vector<double> blocks = longer.blocks, rhs = longer.rhs;
      ASSERT_TRUE(SolveStringSystem(longer.free.data(), longer.n, blocks.data(), rhs.data(), longer.a, true,
                                    {longer.points.data(), longer.start.data(), longer.end.data()}, work));
    }
    const int a = c.a;
    std::vector<double> blocks(25, 0.0), given = {0.3, -0.7, 1.1, 0.05, -0.02}, rhs = given;
    std::copy(c.m.begin(), c.m.end(), blocks.begin());
    const char held[] = {0};
    ASSERT_TRUE(SolveStringSystem(held, 1, blocks.data(), rhs.data(), a, true, {point, start, end}, work)) << a;
    for (int i = 0; i < a; ++i) {
      double sum = i < 3 ? 2.0 * rhs[i] : 0.0;
      for (int k = 0; k < a; ++k) sum += c.m[a * i + k] * rhs[k];
      EXPECT_NEAR(sum, given[i], 1e-12) << a << " row " << i;
    }
  }
}

TEST(StringSolvers, ThomasMatchesTheBandedSolver) {
  std::vector<double> d = kTriRhs;
  ASSERT_TRUE(SolveTridiagonal(kTriSub, kTriDiag, kTriSup, d));
  for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], kTriX[i], 1e-12);
}

TEST(StringSolvers, DeterminantsAndTheFiveByFiveInverse) {
  for (int k = 1; k <= 5; ++k)
    EXPECT_NEAR(BlockDeterminant(kMatrix5.data(), k), kLeadingDets[k - 1], 1e-12 * std::fabs(kLeadingDets[k - 1])) << k;
  EXPECT_EQ(BlockDeterminant(kMatrix5.data(), 0), 0.0);
  std::vector<double> m = kMatrix5;
  ASSERT_TRUE(Invert5x5(m.data()));
  for (size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], kInverse5[i], 1e-12);
  double identity[25] = {};
  for (int i = 0; i < 5; ++i) identity[6 * i] = 1.0;
  ASSERT_TRUE(Invert5x5(identity));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(identity[i], i % 6 == 0 ? 1.0 : 0.0);
}

// The bordered inversion of the blocks of points with multipliers, row
// stride a: the product with the block gives the identity, and it agrees
// with the cofactor inversions. The cases: a held point (normal border,
// zero corner), a free point's unused multiplier (plain 1), two contacts,
// one contact and an unused slot, a position part that is singular in a
// regular block and one that is nearly so (both through the cofactor form),
// and a singular block, refused and left unchanged.
TEST(StringSolvers, BorderedInversionOfTheContactBlocks) {
  const double s = std::sqrt(0.5), t = std::sqrt(1.0 / 3.0);
  const struct {
    const char* name;
    int a;
    std::vector<double> m;
    bool regular;
  } cases[] = {
      {"held", 4, {2.1, -0.3, 0.2, s, -0.3, 1.8, 0.1, s, 0.2, 0.1, 2.4, 0, s, s, 0, 0}, true},
      {"unused", 4, {2.1, -0.3, 0.2, 0, -0.3, 1.8, 0.1, 0, 0.2, 0.1, 2.4, 0, 0, 0, 0, 1}, true},
      {"two contacts",
       5,
       {2.1, -0.3, 0.2, s, t, -0.3, 1.8, 0.1, s, t, 0.2, 0.1, 2.4, 0, t, s, s, 0, 0, 0, t, t, t, 0, 0},
       true},
      {"one contact",
       5,
       {2.1, -0.3, 0.2, 0, t, -0.3, 1.8, 0.1, 0, t, 0.2, 0.1, 2.4, 0, t, 0, 0, 0, 1, 0, t, t, t, 0, 0},
       true},
      {"singular position part", 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}, true},
      {"nearly singular position part", 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-13, 1, 0, 0, 1, 0}, true},
      {"singular", 4, {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0.5}, false},
  };
  for (const auto& c : cases) {
    const int a = c.a;
    std::vector<double> inverse = c.m;
    ASSERT_EQ(InvertBordered(inverse.data(), a), c.regular) << c.name;
    if (!c.regular) {
      EXPECT_EQ(inverse, c.m) << c.name;
      continue;
    }
    for (int i = 0; i < a; ++i)
      for (int j = 0; j < a; ++j) {
        double sum = 0.0;
        for (int k = 0; k < a; ++k) sum += c.m[a * i + k] * inverse[a * k + j];
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << c.name << " " << i << " " << j;
      }
    std::vector<double> cofactor = c.m;
    ASSERT_TRUE(a == 4 ? Invert4x4(cofactor.data()) : Invert5x5(cofactor.data())) << c.name;
    for (size_t i = 0; i < cofactor.size(); ++i)
      EXPECT_NEAR(inverse[i], cofactor[i], 1e-13 * (1.0 + std::fabs(cofactor[i]))) << c.name << " entry " << i;
  }
  double m3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_FALSE(InvertBordered(m3, 3));
}

TEST(StringSolvers, RefusalsLeaveTheirInputsAsTheySay) {
  // The scalar solver: lists of different lengths, or too short.
  std::vector<double> three = {1.0, 2.0, 3.0}, two = {1.0, 2.0}, d3 = {4.0, 5.0, 6.0}, d2 = {4.0, 5.0};
  EXPECT_FALSE(SolveTridiagonal(three, three, two, d3));
  EXPECT_EQ(d3, (std::vector<double>{4.0, 5.0, 6.0}));
  EXPECT_FALSE(SolveTridiagonal(two, two, two, d2));
  EXPECT_EQ(d2, (std::vector<double>{4.0, 5.0}));

  // Version 3 needs more than two points and one block per point; the
  // general solver takes two points but only blocks of 3 to 5.
  StringWork work;
  const char free2[] = {1, 1};
  std::vector<double> blocks(50, 0.0), rhs(10, 1.0);
  EXPECT_FALSE(SolveBlockTridiagonal3(free2, 2, 2, blocks.data(), rhs.data(), work));
  const char free3[] = {1, 1, 1};
  std::vector<double> blocks3(75, 0.0), rhs3(15, 1.0);
  EXPECT_FALSE(SolveBlockTridiagonal3(free3, 3, 2, blocks3.data(), rhs3.data(), work));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) blocks[25 * i + 4 * j] = 2.0;
  EXPECT_FALSE(SolveBlockTridiagonal(free2, 2, blocks.data(), rhs.data(), 6, nullptr, 0, false, work));
  EXPECT_TRUE(SolveBlockTridiagonal(free2, 2, blocks.data(), rhs.data(), 3, nullptr, 0, false, work));
  // 2 x0 - x1 = 1 and 2 x1 - x0 = 1 on every axis.
  EXPECT_NEAR(rhs[0], 1.0, 1e-15);
  EXPECT_NEAR(rhs[5], 1.0, 1e-15);

  // A contact block that the string part cannot make regular: a constraint
  // row without a normal.
  const char contact[] = {1, 0, 1};
  std::vector<double> singular(75, 0.0), r(15, 1.0);
  for (int i = 0; i < 3; ++i) singular[25 * i + 15] = 1.0;  // slot 3 of the free points
  singular[25 * 1 + 15] = 0.0;
  EXPECT_FALSE(SolveStringSystem(contact, 3, singular.data(), r.data(), 4, false, {}, work));

  // Inversions refuse an exactly singular matrix and leave it unchanged.
  double m3[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
  const std::vector<double> before(m3, m3 + 9);
  EXPECT_FALSE(Invert3x3(m3));
  EXPECT_EQ(std::vector<double>(m3, m3 + 9), before);
  EXPECT_FALSE(InvertSymmetric3x3(m3));
  double m5[25] = {};
  EXPECT_FALSE(Invert5x5(m5));
  EXPECT_FALSE(BlockInverse(m5, 4));
}

}  // namespace
