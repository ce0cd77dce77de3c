/*
 * Steps the complex method by hand on a sum of squares, where each move can be computed on paper.
 * PlacedComplex puts chosen points into the population instead of random ones, and Iterate then
 * moves the worst point, by reflection first and by shorter moves if it stays the worst. Design
 * variables are the rows of the population and points are its columns. Initialize runs before
 * points are placed or generated, and the random seeds are fixed so that runs repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "math/opt/OptSolverComplex.h"

namespace {

using AMath::Opt::COptProb;
using AMath::Opt::COptSolverComplexPenalty;

/// f = sum of squares; fails where x0 exceeds the failure limit.
class SquaresProblem : public COptProb {
 public:
  explicit SquaresProblem(uint64_t n) : COptProb(n, 0, 0) {}
  bool Evaluate() override {
    // Only x0 is compared, and the outputs keep their old value on failure. The default limit of
    // 1e300 lets ordinary designs through.
    if (design_[0] > failAbove) return false;
    double sum = 0.0;
    for (double v : design_) sum += v * v;
    outputs_[0] = sum;
    return true;
  }
  bool EvaluateGradients() override { return false; }
  double failAbove = 1e300;
};

/// The complex method with a population the test places.
class PlacedComplex : public COptSolverComplexPenalty {
 public:
  PlacedComplex(COptProb& problem, double penalty, int points) : COptSolverComplexPenalty(problem, penalty) {
    SetPopulationSize(points);
    SetAlpha(1.3);
    SetRepeatConstant(4);
    SetRandomSeed(7);
    // The solver keeps a pointer to the stream. It is taken in the constructor body, when the
    // member log already exists.
    SetLogStream(&log);
  }
  // Takes one inner vector per point and evaluates it at once, so that values and coordinates
  // agree before a step picks the worst point. There must be no more points than the population
  // size.
  void Place(const std::vector<std::vector<double>>& points) {
    for (size_t j = 0; j < points.size(); ++j) {
      for (size_t i = 0; i < points[j].size(); ++i)
        population_(static_cast<int>(i), static_cast<int>(j)) = points[j][i];
      EvaluatePoint(static_cast<int>(j));
    }
    // Marks the population as present, in place of a call to GeneratePopulation.
    generated_ = true;
  }
  // Reads two rows, so it serves problems with two variables only.
  std::vector<double> Point(int j) const { return {population_(0, j), population_(1, j)}; }
  std::ostringstream log;
};

TEST(ComplexMethod, NewWorstPointIsReflectedThroughTheCentroid) {
  SquaresProblem problem(2);
  PlacedComplex solver(problem, 1e6, 4);
  ASSERT_TRUE(solver.Initialize());
  // The values are 0, 1, 1 and 8, which makes point 3 the worst and point 0 the best. The centroid
  // leaves the worst point out: (0 + 1 + 0) / 3 = 1/3 in both coordinates.
  solver.Place({{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {2.0, 2.0}});
  ASSERT_TRUE(solver.Iterate());
  EXPECT_EQ(solver.GetLastMovedIndex(), 3);
  EXPECT_EQ(solver.GetBestIndex(), 0);
  EXPECT_EQ(solver.GetRepeatCount(), 0);
  // This is 0.7667 - 2.6 = -1.8333. The new value is about 6.72, still above the others, and the
  // next test builds on that.
  const double reflected = 2.3 / 3.0 - 1.3 * 2.0;  // 2.3 c - 1.3 x_w with c = (1/3, 1/3)
  EXPECT_DOUBLE_EQ(solver.Point(3)[0], reflected);
  EXPECT_DOUBLE_EQ(solver.Point(3)[1], reflected);
  EXPECT_DOUBLE_EQ(solver.GetValues()[3], 2.0 * reflected * reflected);
  EXPECT_EQ(solver.log.str(),
            "COptSolverComplex initialized\nCOptSolverComplexPenalty initialized\n"
            "COptSolverComplexPenalty :  Optimization step started\n"
            "COptSolverComplexPenalty :  Optimization step finished\n");
}

TEST(ComplexMethod, PointThatStaysWorstMovesHalfwayThenTowardsTheBest) {
  SquaresProblem problem(2);
  PlacedComplex solver(problem, 1e6, 4);
  ASSERT_TRUE(solver.Initialize());
  solver.Place({{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {2.0, 2.0}});
  ASSERT_TRUE(solver.Iterate());
  const double reflected = solver.Point(3)[0];  // still the worst point

  ASSERT_TRUE(solver.Iterate());  // first repeat: a = 1, halfway to the centroid, no offset
  EXPECT_EQ(solver.GetRepeatCount(), 1);
  const double c = 1.0 / 3.0;
  // (-1.8333 + 0.3333) / 2 = -0.75. The value there is 1.125, just above the 1 of points 1 and 2,
  // so the same point is moved a third time.
  const double halfway = 0.5 * (reflected + c);
  EXPECT_DOUBLE_EQ(solver.Point(3)[0], halfway);
  EXPECT_DOUBLE_EQ(solver.GetRandomOffset()[0], 0.0);

  ASSERT_TRUE(solver.Iterate());  // second repeat with nr = 4: a = 0.8^1.25
  EXPECT_EQ(solver.GetRepeatCount(), 2);
  // The random offset is taken out first, because the weight a can be recovered only from the part
  // of the move without it.
  const double offset = solver.GetRandomOffset()[0];
  // Solves x = (x_w + a c + (1 - a) x_best) / 2 + offset for a. The zeros stand for the best
  // point, which lies at the origin.
  const double a = (2.0 * (solver.Point(3)[0] - offset) - halfway - 0.0) / (c - 0.0);
  EXPECT_NEAR(a, std::pow(0.8, 1.25), 1e-12);
  EXPECT_NEAR(a, 0.757, 5e-4);
  EXPECT_LE(std::fabs(offset), c * (1.0 - a));     // |c - x_best| (1 - a) |2r - 1|
  EXPECT_EQ(solver.GetRandomOffset()[1], offset);  // one random number per step
}

TEST(ComplexMethod, FailedAnalysisGetsThePenaltyAndTheStepGoesOn) {
  SquaresProblem problem(2);
  problem.failAbove = 1.5;
  PlacedComplex solver(problem, 1e6, 3);
  ASSERT_TRUE(solver.Initialize());
  // Point 2 has x0 = 2, above the limit of 1.5, so its analysis fails while the point is being
  // placed.
  solver.Place({{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}});
  // The penalty takes the place of the objective and is far above the real values 0 and 1. The
  // failed point is therefore the worst, and the step moves it to x0 = 2.3 * 0.5 - 1.3 * 2 =
  // -1.45, where the analysis works again.
  EXPECT_EQ(solver.GetValues()[2], 1e6);
  EXPECT_STREQ(solver.GetLastFailureText(), "analysis failed");
  EXPECT_NE(solver.log.str().find("COptSolverComplexPenalty :  analysis failed\n"), std::string::npos);
  EXPECT_TRUE(solver.Iterate());
}

TEST(ComplexMethod, ConvergesWhenEveryPointIsNearTheBest) {
  SquaresProblem problem(2);
  PlacedComplex solver(problem, 1e6, 3);
  solver.SetObjectiveTolerance(1e-3);
  solver.SetDesignTolerance(0, 0.02);
  solver.SetDesignTolerance(1, 0.02);
  ASSERT_TRUE(solver.Initialize());
  EXPECT_FALSE(solver.CheckConvergence());  // no step yet
  solver.Place({{0.0, 0.0}, {0.01, 0.0}, {0.0, 0.015}});
  ASSERT_TRUE(solver.Iterate());  // reflects the worst point to (0.0115, -0.0195)
  // The largest distance from the best point is 0.0195, under 0.02, and the largest value is about
  // 0.0005, under 1e-3.
  EXPECT_TRUE(solver.IsConverged());
  // The third point is moved again. Whether it goes halfway to y = 0.025 or is reflected to y =
  // -0.065, it ends more than 0.02 from the best.
  solver.Place({{0.0, 0.0}, {0.01, 0.0}, {0.0, 0.05}});
  ASSERT_TRUE(solver.Iterate());
  EXPECT_FALSE(solver.IsDesignConverged());
}

TEST(ComplexMethod, PopulationStartsAtTheDesignInsideTheBox) {
  SquaresProblem problem(2);
  problem.SetDesignBounds(0, 0.0, 0.1);  // not a limit for the start population
  const double start[] = {1.0, -2.0};
  problem.SetDesign(start);
  COptSolverComplexPenalty solver(problem, 1e6);
  solver.SetPopulationSize(40);
  solver.SetBoxSize(0, 0.5);
  solver.SetBoxSize(1, 2.0);
  solver.SetRandomSeed(11);
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.GeneratePopulation());
  const auto& p = solver.GetPopulation();
  EXPECT_EQ(p.GetRows(), 2);
  EXPECT_EQ(p.GetCols(), 40);
  EXPECT_EQ(p(0, 0), 1.0);
  EXPECT_EQ(p(1, 0), -2.0);
  bool outsideBounds = false;
  for (int j = 1; j < 40; ++j) {
    // The box size is a half width around the start. It gives x0 from 0.5 to 1.5, so points that
    // are not clamped to the bounds lie above 0.1.
    EXPECT_LE(std::fabs(p(0, j) - 1.0), 0.5);
    EXPECT_LE(std::fabs(p(1, j) + 2.0), 2.0);
    EXPECT_DOUBLE_EQ(solver.GetValues()[j], p(0, j) * p(0, j) + p(1, j) * p(1, j));
    outsideBounds = outsideBounds || p(0, j) > 0.1;
  }
  EXPECT_TRUE(outsideBounds);
  // The same seed gives the same population.
  COptSolverComplexPenalty again(problem, 1e6);
  again.SetPopulationSize(40);
  again.SetBoxSize(0, 0.5);
  again.SetBoxSize(1, 2.0);
  again.SetRandomSeed(11);
  // The first solver has worked on this same problem, so the start design is written again before
  // the second one takes it over.
  problem.SetDesign(start);
  ASSERT_TRUE(again.Initialize());
  again.GeneratePopulation();
  for (int j = 0; j < 40; ++j) EXPECT_EQ(again.GetPopulation()(1, j), p(1, j));
}

TEST(ComplexMethod, CentroidBeforeTheFirstMoveAveragesAllPointsOverNMinusOne) {
  SquaresProblem problem(2);
  PlacedComplex solver(problem, 1e6, 3);
  ASSERT_TRUE(solver.Initialize());
  solver.Place({{3.0, 0.0}, {3.0, 3.0}, {0.0, 3.0}});
  solver.ComputeCentroid();  // no point moved yet: none is left out
  // The sums are 6 and 6, divided by 3 - 1 = 2. A plain mean would give 2.
  EXPECT_DOUBLE_EQ(solver.GetCentroid()[0], 3.0);
  EXPECT_DOUBLE_EQ(solver.GetCentroid()[1], 3.0);
}

}  // namespace
