// The polynomial criterion over a sequence of steps, started from the last
// step's solution, against a fresh solve of every step and against a solve
// to a far tighter tolerance: a warm-started step must be as near the
// solution as a fresh one, also where the set of muscles at their upper
// bound changes from one step to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "math/opt/CvxSolver.h"
#include "musc/MuscleRecruitmentSparse.h"
#include "tests/musc/RecruitmentTestModel.h"

namespace osmira::test {
namespace {

using AMath::LinAlg::MatrixFC;
using namespace AMusc;

/// The recruitment step's tolerance, and the agreement the recruitment
/// references ask of the activities (interior-point solutions stop about
/// 1e-5 short of a bound).
constexpr double kStepTolerance = 1e-6;
constexpr double kAgreement = 2e-5;
/// The tolerance of the reference solve, and the slack of comparing two
/// distances to it (the reference itself is only about that near the
/// solution).
constexpr double kExactTolerance = 1e-10;
constexpr double kReferenceNoise = 1e-8;
constexpr int kMuscles = 8, kEquations = 3;

/// Moment arms of mixed signs from a fixed linear congruential sequence,
/// and loads d = scale * C x0 with x0 <= 1/3. Up to a scale of 9 no muscle
/// reaches its upper bound; from 10 on some do, and above about 11.5 the
/// bounds cannot carry the load.
struct Motion {
  std::vector<double> C, base;
  Motion() : C(kEquations * kMuscles), base(kEquations, 0.0) {
    unsigned state = 12345u;
    const auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return static_cast<double>((state >> 16) & 0x7fff) / 32767.0;
    };
    for (double& c : C) c = 2.0 * next() - 1.0;
    for (int j = 0; j < kMuscles; ++j) {
      const double x0 = next() / 3.0;
      for (int r = 0; r < kEquations; ++r) base[r] += C[r * kMuscles + j] * x0;
    }
  }
  std::vector<double> Load(double scale) const {
    std::vector<double> d(base);
    for (double& v : d) v *= scale;
    return d;
  }
};

std::unique_ptr<CMuscleRecruitmentPolynomial_sparse> MakeCriterion(CMuscleSystemModel& model, double power = 3.0,
                                                                   double tolerance = kStepTolerance) {
  std::vector<std::pair<int, double>> lower, upper;
  for (int j = 0; j < kMuscles; ++j) lower.emplace_back(j, 0.0), upper.emplace_back(j, 1.0);
  const BoundLists b = MakeBounds(lower, upper);
  return std::make_unique<CMuscleRecruitmentPolynomial_sparse>(&model, MatrixFC<double>(kMuscles, 1, 1.0), b.lbValues,
                                                               b.lbIndices, b.ubValues, b.ubIndices, power, tolerance,
                                                               false, 1);
}

void SetLoad(CMuscleSystemModel& model, const std::vector<double>& d) {
  for (int r = 0; r < kEquations; ++r) (*model.EquilibriumRhs)(r, 0) = d[r];
}

int SaturatedMuscles(const MatrixFC<double>& x) {
  int count = 0;
  for (int j = 0; j < kMuscles; ++j) count += x[j] > 1.0 - 1e-3;
  return count;
}

struct Sequence {
  const char* name;
  std::vector<double> scales;
  /// The most iterations the warm solves may take, over a fresh solve's.
  double iterationRatio;
  double power = 3.0;
};

/// The largest difference of the muscles' activities.
double Distance(const MatrixFC<double>& a, const MatrixFC<double>& b) {
  double largest = 0.0;
  for (int j = 0; j < kMuscles; ++j) largest = std::max(largest, std::fabs(a[j] - b[j]));
  return largest;
}

class RecruitmentWarmStart : public testing::TestWithParam<Sequence> {};

TEST_P(RecruitmentWarmStart, StepsFromTheLastSolutionAreAsNearTheSolutionAsFreshSolves) {
  const Motion motion;
  const Sequence& sequence = GetParam();
  const std::vector<int> kinds(kMuscles, MuscleActivity);
  // The model's own start, as the recruitment step gets it.
  CTestMuscleSystemModel warm(kinds, kEquations, motion.C, motion.Load(0.0));
  ASSERT_NE(warm.RecruitmentStart, nullptr);
  int warmIterations = 0, freshIterations = 0, changes = 0, previousSaturated = -1;
  for (size_t step = 0; step < sequence.scales.size(); ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step << ", load scale " << sequence.scales[step]);
    const std::vector<double> d = motion.Load(sequence.scales[step]);
    SetLoad(warm, d);
    auto kept = MakeCriterion(warm, sequence.power);
    ASSERT_TRUE(IsSolverSuccess(kept->Solve()));
    EXPECT_EQ(warm.RecruitmentStart->Started, step > 0);
    warmIterations += warm.RecruitmentStart->Iterations;

    CTestMuscleSystemModel fresh(kinds, kEquations, motion.C, d);
    auto own = MakeCriterion(fresh, sequence.power);
    ASSERT_TRUE(IsSolverSuccess(own->Solve()));
    EXPECT_FALSE(fresh.RecruitmentStart->Started);
    freshIterations += fresh.RecruitmentStart->Iterations;

    CTestMuscleSystemModel tight(kinds, kEquations, motion.C, d);
    auto exact = MakeCriterion(tight, sequence.power, kExactTolerance);
    ASSERT_TRUE(IsSolverSuccess(exact->Solve()));
    const double warmError = Distance(kept->Solution, exact->Solution);
    EXPECT_LE(warmError, kAgreement);
    // At power 2 a fresh solve may stop 1e-4 short of an upper bound; the
    // warm one must not do worse than that.
    EXPECT_LE(warmError, Distance(own->Solution, exact->Solution) + kReferenceNoise);

    const int saturated = SaturatedMuscles(exact->Solution);
    changes += previousSaturated >= 0 && saturated != previousSaturated;
    previousSaturated = saturated;
  }
  EXPECT_GT(changes, 0) << "the sequence must move some muscle onto or off its upper bound";
  EXPECT_LE(warmIterations, sequence.iterationRatio * freshIterations);
}

// Load steps of 1 % through the point where the first muscles saturate, as
// in a smooth motion, where the start saves most; steps of 5 to 33 %; and
// jumps between light and heavy loads that move several muscles onto and
// off their bounds at once, where a warm solve that takes longer than a
// fresh one gives up and solves afresh. Each at the default power 3 and at
// power 2, whose looser dual tolerance leaves the gap to decide.
INSTANTIATE_TEST_SUITE_P(
    Loads, RecruitmentWarmStart,
    testing::Values(Sequence{"ramp", {3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 10.5, 11.0}, 0.85},
                    Sequence{"jumps", {3.0, 10.5, 4.0, 11.0, 11.0, 5.0, 10.0}, 2.0},
                    Sequence{"smooth", {9.5, 9.6, 9.7, 9.8, 9.9, 10.0, 10.1, 10.2, 10.3, 10.4, 10.5}, 0.65},
                    Sequence{"smooth_power2", {7.5, 7.6, 7.7, 7.8, 7.9, 8.0, 8.1, 8.2, 8.3, 8.4, 8.5}, 0.8, 2.0},
                    Sequence{"ramp_power2", {3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 10.5, 11.0}, 1.0, 2.0},
                    Sequence{"jumps_power2", {3.0, 10.5, 4.0, 11.0, 11.0, 5.0, 10.0}, 2.0, 2.0}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST(RecruitmentWarmStart, AProblemOfOtherSizesStartsAfresh) {
  const Motion motion;
  CTestMuscleSystemModel model(std::vector<int>(kMuscles, MuscleActivity), kEquations, motion.C, motion.Load(1.0));
  ASSERT_TRUE(IsSolverSuccess(MakeCriterion(model)->Solve()));
  ASSERT_TRUE(model.RecruitmentStart->Held);
  // One equation fewer: the held solution's multipliers do not fit.
  const std::vector<double> C2(motion.C.begin(), motion.C.begin() + (kEquations - 1) * kMuscles);
  std::vector<double> d2 = motion.Load(1.5);
  d2.pop_back();
  CTestMuscleSystemModel smaller(std::vector<int>(kMuscles, MuscleActivity), kEquations - 1, C2, d2);
  smaller.RecruitmentStart = std::move(model.RecruitmentStart);
  auto criterion = MakeCriterion(smaller);
  ASSERT_TRUE(IsSolverSuccess(criterion->Solve()));
  EXPECT_FALSE(smaller.RecruitmentStart->Started);
  CTestMuscleSystemModel fresh(std::vector<int>(kMuscles, MuscleActivity), kEquations - 1, C2, d2);
  auto own = MakeCriterion(fresh);
  ASSERT_TRUE(IsSolverSuccess(own->Solve()));
  for (int j = 0; j < kMuscles; ++j) EXPECT_EQ(criterion->Solution[j], own->Solution[j]) << "muscle " << j;
}

TEST(RecruitmentWarmStart, AWeightlessUnknownKeepsTheFreshStart) {
  // A reaction without weight makes the solution possibly not unique: the
  // criterion then always solves from the standard start.
  const Motion motion;
  std::vector<int> kinds(kMuscles, MuscleActivity);
  kinds.push_back(NonNegativeReaction);
  std::vector<double> C;
  for (int r = 0; r < kEquations; ++r) {
    C.insert(C.end(), motion.C.begin() + r * kMuscles, motion.C.begin() + (r + 1) * kMuscles);
    C.push_back(r == 0 ? 1.0 : 0.0);
  }
  CTestMuscleSystemModel model(kinds, kEquations, C, motion.Load(1.0));
  std::vector<std::pair<int, double>> lower, upper;
  for (int j = 0; j < kMuscles; ++j) lower.emplace_back(j, 0.0), upper.emplace_back(j, 1.0);
  lower.emplace_back(kMuscles, 0.0);
  const BoundLists b = MakeBounds(lower, upper);
  MatrixFC<double> W(kMuscles + 1, 1, 1.0);
  W[kMuscles] = 0.0;
  for (int step = 0; step < 2; ++step) {
    CMuscleRecruitmentPolynomial_sparse criterion(&model, W, b.lbValues, b.lbIndices, b.ubValues, b.ubIndices, 3.0,
                                                  kStepTolerance, false, 1);
    ASSERT_TRUE(IsSolverSuccess(criterion.Solve()));
    EXPECT_FALSE(model.RecruitmentStart->Held);
  }
}

}  // namespace
}  // namespace osmira::test
