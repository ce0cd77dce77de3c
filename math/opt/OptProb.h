#pragma once
/// The design-optimisation problem as the design solvers see it: bounded
/// design values, one output vector (objective, equality constraints h = 0,
/// inequality constraints g <= 0) and the gradients of every output.

#include <cstdint>
#include <vector>

namespace AMath::Opt {

/// A design problem: subclasses compute the outputs for the current design.
/// Not a numerical object of its own: it never logs.
class COptProb {
 public:
  /// Sizes every array once; bounds are 0 and unflagged until set.
  COptProb(uint64_t designCount, uint64_t equalityCount, uint64_t inequalityCount);
  COptProb(const COptProb&) = delete;
  COptProb& operator=(const COptProb&) = delete;
  virtual ~COptProb();

  /// Copies designCount values into the design.
  virtual void SetDesign(const double* values);
  virtual void SetDesignVariable(uint64_t i, double value);
  /// Fills the outputs for the current design; false when the analysis
  /// behind it failed (the outputs are then not valid). The base has none.
  virtual bool Evaluate();
  /// Fills the gradient rows; false when the analysis failed.
  virtual bool EvaluateGradients() = 0;
  /// Forward differences with step steps[i] for variable i; false at once
  /// without steps. The outputs are put back, the design is not.
  virtual bool FiniteDifferenceGradients(const double* steps);
  /// The same with one step for all variables; false at once for step 0.
  virtual bool FiniteDifferenceGradients(double step);

  /// Flags variable i as bounded by [lower, upper].
  void SetDesignBounds(uint64_t i, double lower, double upper);

  uint64_t GetDesignCount() const { return designCount_; }
  uint64_t GetEqualityCount() const { return equalityCount_; }
  uint64_t GetInequalityCount() const { return inequalityCount_; }
  /// 1 + equality count + inequality count.
  uint64_t GetOutputCount() const { return outputCount_; }
  const double* GetDesign() const { return design_.data(); }
  const double* GetLowerBounds() const { return lower_.data(); }
  const double* GetUpperBounds() const { return upper_.data(); }
  bool IsBounded(uint64_t i) const { return bounded_[i] != 0; }
  /// [0] objective, then h, then g.
  double* GetOutputs() { return outputs_.data(); }
  const double* GetOutputs() const { return outputs_.data(); }
  /// Row j, column i (element j * designCount + i): d output_j / d x_i.
  double* GetGradients() { return gradients_.data(); }
  const double* GetGradients() const { return gradients_.data(); }

 protected:
  uint64_t designCount_;
  uint64_t equalityCount_;
  uint64_t inequalityCount_;
  uint64_t outputCount_;
  std::vector<double> design_;
  std::vector<double> upper_;
  std::vector<double> lower_;
  std::vector<uint8_t> bounded_;
  std::vector<double> outputs_;
  std::vector<double> gradients_;
};

/// A problem without constraints of its own that stands for another
/// (wrapped, not owned) problem with its constraints folded in.
class COptProbUnconstrainedBase : public COptProb {
 public:
  /// One output (the penalised objective), no constraints.
  explicit COptProbUnconstrainedBase(COptProb& wrapped);
  COptProb& GetWrapped() { return wrapped_; }

  virtual void UpdatePenalizedObjective() = 0;
  virtual void UpdatePenalizedGradients() = 0;

 protected:
  COptProb& wrapped_;
};

/// The objective plus w * violation^p for every equality constraint, every
/// violated inequality constraint and (when included) every set bound of
/// the wrapped problem that the design leaves. The design is the wrapper's
/// own: set it before solving.
class COptProbUnconstrainedPolynomial : public COptProbUnconstrainedBase {
 public:
  COptProbUnconstrainedPolynomial(COptProb& wrapped, double weight, int power);

  /// Also hands the design on to the wrapped problem.
  void SetDesign(const double* values) override;
  void SetDesignVariable(uint64_t i, double value) override;
  /// The wrapped problem's analysis, then the penalty sum.
  bool Evaluate() override;
  /// The wrapped problem's gradients; the penalised gradient is not formed.
  bool EvaluateGradients() override;
  void UpdatePenalizedObjective() override;
  void UpdatePenalizedGradients() override {}

  /// Whether design values outside the wrapped bounds are penalised (on).
  void SetIncludeBounds(bool include) { includeBounds_ = include; }
  bool GetIncludeBounds() const { return includeBounds_; }

 private:
  double Power(double q) const;

  double weight_;
  bool includeBounds_ = true;
  int power_;
};

}  // namespace AMath::Opt
