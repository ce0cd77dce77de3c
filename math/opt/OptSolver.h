#pragma once
/// The base of the design-optimisation solvers: one step per `Iterate`,
/// convergence by the change of objective and design between steps, and the
/// normalised view of the outputs in which every constraint reads <= 0 when
/// it holds (bounds included as two rows per variable when they count).

#include <cstdint>
#include <ostream>
#include <vector>

#include "math/MathObject.h"
#include "math/opt/OptProb.h"

namespace AMath::Opt {

/// Failure texts of `Iterate`, compared by pointer or by text.
namespace OptFailure {
#define X(id, text) inline constexpr const char* id = text;
#include "math/opt/OptFailureTexts.def"
#undef X
}  // namespace OptFailure

/// Base of the design solvers. The owner sets the tolerances, calls
/// `Initialize` once, then `Iterate` and `IsConverged` until it is satisfied;
/// a false `Iterate` leaves its reason in `GetLastFailureText`.
class COptSolver : public CMathObject {
 public:
  /// The problem's bounds must be set before: the design ranges are taken here.
  COptSolver(COptProb& problem, bool boundsAsConstraints);
  ~COptSolver() override;

  /// Clears the convergence state; false when bounds count as constraints
  /// and some design variable has no bounds.
  virtual bool Initialize();
  virtual bool Iterate() = 0;
  virtual bool IsConverged();
  /// Compares the current design and objective with the stored previous
  /// ones; false (both flags clear) when there is none.
  virtual bool CheckConvergence();

  /// Remembers the current objective (output 0) and design.
  void StorePrevious();
  /// out[0] the objective, then the problem's constraints, then (bounds as
  /// constraints) the lower and upper bound rows of every variable, each
  /// scaled by its bound so that it reads <= 0 when it holds.
  void NormalizedOutputs(double* out) const;

  void SetObjectiveTolerance(double tolerance) { objectiveTol_ = tolerance; }
  /// Tolerance of variable i relative to its design range.
  void SetDesignTolerance(uint64_t i, double tolerance) { designTol_[i] = tolerance; }
  /// Output k counts as active from -tolerance upwards.
  void SetConstraintActivationTolerance(uint64_t k, double tolerance) { activationTol_[k] = tolerance; }
  /// Where the solver writes its progress; nothing is written without one.
  void SetLogStream(std::ostream* stream) { log_ = stream; }
  const char* GetLastFailureText() const { return lastFailure_; }
  void ClearLastFailureText() { lastFailure_ = nullptr; }

  COptProb& GetProblem() { return problem_; }
  uint64_t GetDesignCount() const { return designCount_; }
  /// 1 + problem constraints (+ 2n with bounds as constraints).
  uint64_t GetOutputCount() const { return outputCount_; }
  bool IsObjectiveConverged() const { return objectiveConverged_; }
  bool IsDesignConverged() const { return designConverged_; }

 protected:
  /// The attached log, or a stream that discards everything.
  std::ostream& Log() { return log_ ? *log_ : discard_; }

  COptProb& problem_;
  bool boundsAsConstraints_;
  uint64_t designCount_;
  uint64_t outputCount_;
  uint64_t constraintCount_;
  const char* lastFailure_ = nullptr;
  double objectiveTol_ = 0.0;
  std::vector<double> designTol_;
  bool objectiveConverged_ = false;
  bool designConverged_ = false;
  bool hasPrevious_ = false;
  double previousObjective_ = 0.0;
  std::vector<double> previousDesign_;
  std::vector<double> designRange_;
  std::ostream* log_ = nullptr;
  std::vector<double> activationTol_;

 private:
  std::ostream discard_{nullptr};
};

/// Evaluates nothing and moves nothing: the design stays as the owner set it
/// and the solver never reports convergence.
class COptSolverSimpleSearch : public COptSolver {
 public:
  explicit COptSolverSimpleSearch(COptProb& problem);
  bool Iterate() override { return true; }
};

}  // namespace AMath::Opt
