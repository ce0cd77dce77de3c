#pragma once
/// Kinematic parameter identification: the design parameters p of a model
/// and the coordinates q_i of every time step found together. Each step's
/// hard constraints must hold; the objective is half the weighted sum of
/// squared soft-constraint values over all steps (plus an optional term at
/// one designated step). The steps are coupled through p only.
///
/// Unknowns, KKT residuals and directions share one layout: per step i the
/// block [q_i (nQ), lambda_i (nH)] at i * m with m = nQ + nH, then p (nP),
/// then the multipliers of a subclass's extra design constraints.
///
/// Per-step operations evaluate at the model's current state: the caller
/// first puts the model at step i (parameters, time t_i, q_i). The
/// whole-problem evaluations move the model through the steps themselves
/// and leave it at the last step. Every model query's status ends the
/// operation it fails and becomes its result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/ErrVal.h"
#include "mech/KinOptProblem.h"
#include "mech/KinematicModel.h"
#include "mech/KinematicSolver.h"
#include "mech/TensorAccumulator.h"

/// Returns the status of a failing step of an evaluation.
#define IDENT_TRY(expr)                               \
  do {                                                \
    t_ErrVal identStatus_ = (expr);                   \
    if (!identStatus_.IsEmpty()) return identStatus_; \
  } while (0)

namespace AMech {

/// The problem as an identification solver drives it.
class CKinScaleOptProb : public CKinematicSolverBase {
 public:
  /// Stores the model (not owned) and the time list: the given times, or
  /// N evenly spaced from tStart to exactly tEnd. A negative N throws.
  CKinScaleOptProb(CKinematicModel& model, int numSteps, double tStart, double tEnd, const double* times);
  ~CKinScaleOptProb() override = default;

  virtual size_t GetNumCoordinates() const = 0;
  virtual size_t GetNumDesignParameters() const = 0;
  virtual int64_t GetNumSteps() const = 0;
  virtual size_t GetNumSoftConstraints() const = 0;
  virtual size_t GetNumHardConstraints() const = 0;
  virtual size_t GetNumExtraConstraints() const = 0;
  virtual void SetCoordinates(const double* q) = 0;
  virtual void SetDesignParameters(const double* p) = 0;
  virtual void SetMultipliers(const double* lambda) = 0;
  virtual void SetExtraMultipliers(const double* mu) = 0;
  virtual void GetCoordinates(double* q) const = 0;
  virtual void GetDesignParameters(double* p) const = 0;
  virtual void GetMultipliers(double* lambda) const = 0;
  virtual void GetExtraMultipliers(double* mu) const = 0;
  virtual t_ErrVal EvaluateKKTConditions(double* residual) = 0;
  virtual t_ErrVal SolveKKT(double* direction) = 0;
  virtual t_ErrVal EvaluateStepObjective(double& f, int64_t step) = 0;
  /// With record 1 each step is framed by the model's BeginStep and
  /// EndStep (i, record, scene update).
  virtual t_ErrVal EvaluateObjective(double& F, unsigned char record) = 0;
  virtual t_ErrVal EvaluateLagrangian(double& L) = 0;
  virtual t_ErrVal StepObjectiveGradientQ(CTensor1& out, int64_t step) = 0;
  virtual t_ErrVal StepObjectiveGradientP(CTensor1& out, int64_t step) = 0;
  virtual t_ErrVal StepObjectiveHessianQQ(CTensor2& out, int64_t step) = 0;
  virtual t_ErrVal StepObjectiveHessianQP(CTensor2& out, int64_t step) = 0;
  virtual t_ErrVal StepObjectiveHessianPP(CTensor2& out, int64_t step) = 0;
  virtual t_ErrVal EvaluateStepKKTConditions(double* r, int64_t step) = 0;
  virtual t_ErrVal StepKKTMatrix(CTensor2& K, int64_t step) = 0;
  virtual t_ErrVal StepKKTMatrixDense(double* K, int64_t step) = 0;
  virtual t_ErrVal StepCouplingMatrix(CTensor2& B, int64_t step) = 0;
  virtual t_ErrVal StepCouplingMatrixDense(double* B, int64_t step) = 0;
  virtual t_ErrVal SoftConstraintJacobianP(CTensor2& out, int64_t step) = 0;
  virtual t_ErrVal HardConstraintJacobianP(CTensor2& out, int64_t step) = 0;
  virtual t_ErrVal UpdateNumericalJacobiansP() = 0;

  CKinematicModel& GetModel() { return *model_; }
  const std::vector<double>& GetTimes() const { return times_; }
  /// Design-parameter derivatives of the constraints by stored forward
  /// differences (step 1e-6) instead of the model's.
  void SetNumericalDesignJacobians(bool on) { numericalDesignJacobians_ = on; }
  bool GetNumericalDesignJacobians() const { return numericalDesignJacobians_; }

 protected:
  CKinematicModel* model_;
  int numSteps_;
  double tStart_;
  double tEnd_;
  /// Consecutive rank-deficient reduced systems, and how many are tolerated.
  int attempts_ = 0;
  int attemptLimit_ = 10;
  std::vector<double> times_;
  bool numericalDesignJacobians_ = false;
};

/// Half the weighted sum of squared soft values over all steps.
class CKinScaleSumDiagWeightedLeastSquareOptProb : public CKinScaleOptProb {
 public:
  CKinScaleSumDiagWeightedLeastSquareOptProb(CKinematicModel& model, int numSteps, double tStart, double tEnd,
                                             const double* times = nullptr);
  ~CKinScaleSumDiagWeightedLeastSquareOptProb() override;

  size_t GetNumCoordinates() const override { return nQ_; }
  size_t GetNumDesignParameters() const override { return nP_; }
  int64_t GetNumSteps() const override { return numSteps_; }
  size_t GetNumSoftConstraints() const override { return nS_; }
  size_t GetNumHardConstraints() const override { return nH_; }
  size_t GetNumExtraConstraints() const override { return 0; }
  void SetCoordinates(const double* q) override { std::copy(q, q + Q_.size(), Q_.begin()); }
  /// The model is not told.
  void SetDesignParameters(const double* p) override { std::copy(p, p + nP_, p_.begin()); }
  void SetMultipliers(const double* lambda) override { std::copy(lambda, lambda + L_.size(), L_.begin()); }
  void SetExtraMultipliers(const double*) override {}
  void GetCoordinates(double* q) const override { std::copy(Q_.begin(), Q_.end(), q); }
  void GetDesignParameters(double* p) const override { std::copy(p_.begin(), p_.end(), p); }
  void GetMultipliers(double* lambda) const override { std::copy(L_.begin(), L_.end(), lambda); }
  void GetExtraMultipliers(double*) const override {}
  t_ErrVal EvaluateKKTConditions(double* residual) override;
  /// Needs the per-step elimination of a subclass: "Function not available"
  /// with steps; without steps the reduced design solve alone.
  t_ErrVal SolveKKT(double* direction) override;
  t_ErrVal EvaluateStepObjective(double& f, int64_t step) override;
  t_ErrVal EvaluateObjective(double& F, unsigned char record) override;
  t_ErrVal EvaluateLagrangian(double& L) override;
  t_ErrVal StepObjectiveGradientQ(CTensor1& out, int64_t step) override;
  t_ErrVal StepObjectiveGradientP(CTensor1& out, int64_t step) override;
  t_ErrVal StepObjectiveHessianQQ(CTensor2& out, int64_t step) override;
  t_ErrVal StepObjectiveHessianQP(CTensor2& out, int64_t step) override;
  t_ErrVal StepObjectiveHessianPP(CTensor2& out, int64_t step) override;
  t_ErrVal EvaluateStepKKTConditions(double* r, int64_t step) override;
  t_ErrVal StepKKTMatrix(CTensor2& K, int64_t step) override;
  t_ErrVal StepKKTMatrixDense(double* K, int64_t step) override;
  t_ErrVal StepCouplingMatrix(CTensor2& B, int64_t step) override;
  t_ErrVal StepCouplingMatrixDense(double* B, int64_t step) override;
  t_ErrVal SoftConstraintJacobianP(CTensor2& out, int64_t step) override;
  t_ErrVal HardConstraintJacobianP(CTensor2& out, int64_t step) override;
  t_ErrVal UpdateNumericalJacobiansP() override;

  /// The length of one step block, nQ + nH.
  size_t GetStepSize() const { return nQ_ + nH_; }
  int64_t GetSingleStepTermStep() const { return singleStep_; }

 protected:
  /// Puts the model at step i's time and coordinates.
  void SetUpStep(int64_t step);
  /// Fills softValues_ and weights_ (zeroed first).
  t_ErrVal FetchSoftValues();
  t_ErrVal FetchWeights();
  /// g and W of the single-step term.
  t_ErrVal FetchSingleStepTerm();
  /// The reduced design solve on A_p (n x n) and b_p: Delta p (and the
  /// extra part) into the direction's design part, every step block
  /// corrected by the coupling store. `attempts` lets a rank-deficient
  /// system go on as far as the attempt limit allows.
  t_ErrVal SolveReduced(double* direction, size_t n, bool attempts);
  /// The second-order part and the Gauss-Newton part of one objective term
  /// (values v, weights w or one weight W) into acc: pairs of J's row
  /// entries, or of J's and D's for a mixed block.
  static void AddSecondOrder(const CTensor3& T, const double* v, const double* w, double W,
                             detail::CTensor2Accumulator& acc);
  static void AddGaussNewton(const CTensor2& J, const CTensor2* D, const double* w, double W,
                             detail::CTensor2Accumulator& acc);
  /// The gradient sum over the soft rows of J (and the single-step rows of
  /// G) into out, whose keys lie in 0 .. n-1; through acc if a key does not.
  void SumGradient(const CTensor2& J, const CTensor2* G, size_t n, CTensor1& out, detail::CTensor2Accumulator& acc);
  /// Stores the differences of the first `parameters` design parameters
  /// of every step, and of the next one for the first `stepsOfLast` steps.
  void FlushDifferences(size_t parameters, size_t stepsOfLast);
  /// UpdateNumericalJacobiansP unless the stored differences were taken at
  /// the present coordinates and design parameters: the direction follows
  /// the residual at the same point, and the differences cost 2·(nP + 1)
  /// passes of the model over every step.
  t_ErrVal UpdateNumericalJacobiansPIfMoved();
  double* StepQ(int64_t step) { return Q_.data() + static_cast<size_t>(step) * nQ_; }
  const double* StepLambda(int64_t step) const { return L_.data() + static_cast<size_t>(step) * nH_; }

  std::vector<double> Q_, L_, p_;
  // Where the stored design differences were taken; valid only after a
  // complete update.
  std::vector<double> differencesQ_, differencesP_;
  bool differencesValid_ = false;
  std::vector<double> stepKKT_;
  size_t nQ_, nP_, nG_, nS_, nH_;
  std::vector<double> softValues_, hardValues_, weights_;
  double stepObjective_ = 0.0;
  std::vector<double> singleValues_;
  double singleWeight_ = 0.0;
  CTensor1 gradQ_, gradP_;
  CTensor2 Js_, Jh_, Jsp_, Jhp_, Hpp_, Hqp_, Hqq_, Jg_, Jgp_;
  CTensor3 Ss_, Sh_, Ssp_, Shp_, Ssqp_, Shqp_, Sg_, Sgp_, Sgqp_;
  /// Per step i and design parameter k, K_i^-1 B_i(:, k) at (i nP + k) m.
  std::vector<double> coupling_;
  CTensor2 couplingBlock_;
  std::vector<double> Ap_, bp_;
  std::vector<double> stepWork_;
  double pivotTolerance_ = 1e-16;
  double pivotExchange_ = 1.05;
  std::vector<size_t> colPerm_, rowPerm_;
  int64_t singleStep_;
  std::vector<CTensor2> hardStore_, softStore_;
  /// Work of the forward differences: soft then hard values per step, the
  /// perturbed values of one step, and per step (constraint, parameter).
  std::vector<double> base_, perturbed_, diff_, shifted_;
  /// Scratch of the whole-problem and dense evaluations.
  CTensor1 scratch1_;
  CTensor2 scratch2_;
  /// One per block, so each replays its own addition order from step to step.
  detail::CTensor2Accumulator accGradQ_, accGradP_, accQQ_, accQP_, accPP_, accK_, accB_;
  detail::CDenseTensor1Accumulator dense_;
};

}  // namespace AMech
