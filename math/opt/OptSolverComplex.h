#pragma once
/// Box's complex method: a population of designs whose worst point is
/// reflected through the centroid of the others, and pulled towards the best
/// point while it stays worst. Needs no gradients; bounds and constraints
/// reach it only through a penalised objective.

#include <cstdint>
#include <vector>

#include "math/MatrixFR.h"
#include "math/opt/OptSolver.h"

namespace AMath::Opt {

/// The population bookkeeping and the convergence test of the complex
/// method; subclasses evaluate points and build the start population.
class COptSolverComplex : public COptSolver {
 public:
  COptSolverComplex(COptProb& problem, bool boundsAsConstraints);

  /// Creates the population arrays (the points themselves come from
  /// `GeneratePopulation`, which the owner calls next).
  bool Initialize() override;
  /// Objective: the best and the last moved value agree within the objective
  /// tolerance; design: every point lies within the (absolute) design
  /// tolerance of the best one.
  bool CheckConvergence() override;
  /// Puts point index into the problem and stores its objective value.
  virtual bool EvaluatePoint(int index) = 0;
  virtual bool GeneratePopulation() = 0;

  /// N points; at least n + 1 make a useful complex.
  void SetPopulationSize(int size) { populationSize_ = size; }
  /// Half-width of the start box of variable i.
  void SetBoxSize(uint64_t i, double halfWidth) { boxSize_[i] = halfWidth; }
  /// nr: how fast a point that stays worst is pulled to the best (>= 1).
  void SetRepeatConstant(int repeats) { repeatConstant_ = repeats; }
  /// Reflection factor alpha (1.3 is customary).
  void SetAlpha(double alpha) { alpha_ = alpha; }

  /// n x N; column j is point j.
  const LinAlg::MatrixFR<double>& GetPopulation() const { return population_; }
  const std::vector<double>& GetValues() const { return values_; }
  /// The best point of the last step (-1 before the first step).
  int GetBestIndex() const { return best_; }
  int GetLastMovedIndex() const { return lastMoved_; }
  /// How many steps in a row the moved point stayed worst.
  int GetRepeatCount() const { return repeatCount_; }
  const std::vector<double>& GetCentroid() const { return centroid_; }
  /// The random offset of the last pull towards the best point.
  const std::vector<double>& GetRandomOffset() const { return offset_; }

 protected:
  int populationSize_ = 0;
  std::vector<double> boxSize_;
  int repeatConstant_ = 0;
  int repeatCount_ = 0;
  double alpha_ = 0.0;
  LinAlg::MatrixFR<double> population_;
  std::vector<double> values_;
  std::vector<double> centroid_;
  std::vector<double> offset_;
  int best_ = -1;
  int lastMoved_ = -1;
  bool generated_ = false;
};

/// The complex method over an unconstrained (penalised) problem: a point
/// whose analysis fails gets the failure penalty as its value, so a step
/// never fails. Random numbers come from the solver's own generator with
/// the C library's range 0..32767, seeded from the clock.
class COptSolverComplexPenalty : public COptSolverComplex {
 public:
  COptSolverComplexPenalty(COptProb& problem, double failurePenalty);

  bool Initialize() override;
  bool Iterate() override;
  bool EvaluatePoint(int index) override;
  /// Point 0 is the problem's design; the others are spread uniformly over
  /// the box around it (not clipped to the bounds). Every point is evaluated.
  bool GeneratePopulation() override;
  /// The centroid of every point except the last moved one, always divided
  /// by N - 1 (an index outside the population excludes nothing).
  void ComputeCentroid();
  /// Restarts the random sequence, for runs that must repeat.
  void SetRandomSeed(uint32_t seed) { randomState_ = seed; }

 private:
  /// 0 .. 32767.
  int Random();
  void Reflect();
  void Contract();

  double failurePenalty_;
  uint32_t randomState_;
};

}  // namespace AMath::Opt
