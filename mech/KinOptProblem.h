#pragma once
/// The kinematic optimisation problem the over-determinate solvers work on:
/// minimise f(q) = 1/2 sum Phi_s(q, t)^2 subject to Phi_h(q, t) = 0, seen
/// through its KKT conditions grad f + Jh^T lambda = 0, Phi_h = 0 in the
/// unknowns (q, lambda).
///
/// CKinOptProbConstrainedLeastSquare fetches every model quantity at most
/// once per time and positions: SetTime and SetPositions empty the cache.
/// The constraint Hessian term C depends on the multipliers and the
/// Hessian's velocity derivative on the velocities, so SetMultipliers and
/// SetVelocities drop those two as well; the KKT matrix then never disagrees
/// with the residual. A failing producer's status is returned unchanged and
/// its quantity stays uncached.

#include <array>
#include <vector>

#include "math/ErrVal.h"
#include "mech/KinematicModel.h"
#include "mech/MechObject.h"
#include "mech/SparseTensor.h"
#include "mech/TensorAccumulator.h"

namespace AMech {

using CTensor1 = CSparseTensor<1, double>;

/// The interface between the over-determinate solvers and a problem; every
/// evaluation defaults to "Function not available".
class CKinOptProblem : public CMechObject {
 public:
  /// The model is not owned.
  explicit CKinOptProblem(CKinematicModel& model) : model_(model) {}
  ~CKinOptProblem() override = default;

  virtual int GetNumCoordinates() const = 0;
  virtual int GetNumVelocities() const { return GetNumCoordinates(); }
  virtual int GetNumSoftConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumSoftVelocityConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumHardConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumHardVelocityConstraints() const { return GetNumCoordinates(); }

  virtual void SetTime(double t) { time_ = t; }
  virtual void SetPositions(const double* q) = 0;
  virtual void SetVelocities(const double* v) = 0;
  virtual void SetAccelerations(const double* a) = 0;
  virtual void SetMultipliers(const double* lambda) = 0;
  virtual void SetMultiplierVelocities(const double* lambdaDot) = 0;
  virtual void SetMultiplierAccelerations(const double* lambdaDdot) = 0;
  virtual double GetTime() const { return time_; }
  virtual void GetPositions(double* q) const = 0;
  virtual void GetVelocities(double* v) const = 0;
  virtual void GetAccelerations(double* a) const = 0;
  virtual void GetMultipliers(double* lambda) const = 0;
  virtual void GetMultiplierVelocities(double* lambdaDot) const = 0;
  virtual void GetMultiplierAccelerations(double* lambdaDdot) const = 0;

  virtual t_ErrVal EvaluateObjective(double& f);
  virtual t_ErrVal EvaluateObjectiveGradient(CTensor1& g);
  virtual t_ErrVal EvaluateObjectiveHessian(CTensor2& H);
  virtual t_ErrVal EvaluateLagrangian(double& L);
  virtual t_ErrVal EvaluateLagrangianGradient(double* r);
  /// [grad f + Jh^T lambda; Phi_h], n + mh entries.
  virtual t_ErrVal EvaluateKKTResidual(double* r);
  virtual t_ErrVal EvaluateVelocityRHS(double* r);
  virtual t_ErrVal EvaluateAccelerationRHS(double* r);
  /// [[H + C, Jh^T], [Jh, 0]].
  virtual t_ErrVal EvaluateKKTMatrix(CTensor2& K);
  /// The KKT matrix, row-major (n + mh)^2.
  virtual t_ErrVal EvaluateKKTMatrixDense(double* A);
  virtual t_ErrVal EvaluateVelocityKKTMatrixDense(double* A);
  /// C = sum lambda_i Sh_i.
  virtual t_ErrVal EvaluateConstraintHessianTerm(CTensor2& C);
  virtual t_ErrVal EvaluateObjectiveGradientTimeDerivative(CTensor1& gt);
  virtual t_ErrVal EvaluateObjectiveGradientSecondTimeDerivative(CTensor1& gtt);
  virtual t_ErrVal EvaluateObjectiveHessianTimeDerivative(CTensor2& Ht);
  virtual t_ErrVal EvaluateObjectiveHessianVelocityDerivative(CTensor2& Hv);

  CKinematicModel& GetModel() { return model_; }

 protected:
  double time_ = 0.0;
  CKinematicModel& model_;
};

/// The unweighted problem over a kinematic model.
class CKinOptProbConstrainedLeastSquare : public CKinOptProblem {
 public:
  explicit CKinOptProbConstrainedLeastSquare(CKinematicModel& model);
  ~CKinOptProbConstrainedLeastSquare() override = default;

  int GetNumCoordinates() const override { return n_; }
  int GetNumVelocities() const override { return nv_; }
  int GetNumSoftConstraints() const override { return ms_; }
  int GetNumSoftVelocityConstraints() const override { return msv_; }
  int GetNumHardConstraints() const override { return mh_; }
  int GetNumHardVelocityConstraints() const override { return mhv_; }

  void SetTime(double t) override;
  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override;
  void SetAccelerations(const double* a) override { model_.SetAccelerations(a); }
  void SetMultipliers(const double* lambda) override;
  void SetMultiplierVelocities(const double* lambdaDot) override;
  void SetMultiplierAccelerations(const double* lambdaDdot) override;
  void GetPositions(double* q) const override { model_.GetPositions(q); }
  void GetVelocities(double* v) const override { model_.GetVelocities(v); }
  void GetAccelerations(double* a) const override { model_.GetAccelerations(a); }
  void GetMultipliers(double* lambda) const override;
  void GetMultiplierVelocities(double* lambdaDot) const override;
  void GetMultiplierAccelerations(double* lambdaDdot) const override;

  t_ErrVal EvaluateObjective(double& f) override;
  t_ErrVal EvaluateObjectiveGradient(CTensor1& g) override;
  t_ErrVal EvaluateObjectiveHessian(CTensor2& H) override;
  t_ErrVal EvaluateLagrangian(double& L) override;
  t_ErrVal EvaluateLagrangianGradient(double* r) override;
  t_ErrVal EvaluateKKTResidual(double* r) override;
  t_ErrVal EvaluateVelocityRHS(double* r) override;
  t_ErrVal EvaluateAccelerationRHS(double* r) override;
  t_ErrVal EvaluateKKTMatrix(CTensor2& K) override;
  t_ErrVal EvaluateKKTMatrixDense(double* A) override;
  t_ErrVal EvaluateVelocityKKTMatrixDense(double* A) override;
  t_ErrVal EvaluateConstraintHessianTerm(CTensor2& C) override;
  t_ErrVal EvaluateObjectiveGradientTimeDerivative(CTensor1& gt) override;
  t_ErrVal EvaluateObjectiveGradientSecondTimeDerivative(CTensor1& gtt) override;
  t_ErrVal EvaluateObjectiveHessianTimeDerivative(CTensor2& Ht) override;
  t_ErrVal EvaluateObjectiveHessianVelocityDerivative(CTensor2& Hv) override;
  /// Forgets every cached quantity.
  virtual void ResetCache();

 protected:
  /// One flag per cached quantity.
  enum Cached {
    kPhiS,
    kJs,
    kSs,
    kTs,
    kPhiSt,
    kPhiStt,
    kJst,
    kJstt,
    kSst,
    kPhiH,
    kJh,
    kSh,
    kTh,
    kPhiHt,
    kPhiHtt,
    kJht,
    kJhtt,
    kSht,
    kH,
    kHt,
    kHv,
    kC,
    kObjective,
    kG,
    kGt,
    kGtt,
    kNumCached
  };

  /// The cache protocol: a cached quantity is used as stored; otherwise its
  /// storage is emptied and its producer run, and a failure leaves it
  /// uncached.
  template <typename Store, typename Producer>
  t_ErrVal Ensure(int flag, Store& store, Producer&& produce) {
    if (cached_[flag]) return t_ErrVal();
    Empty(store);
    t_ErrVal status = produce(store);
    if (status.IsEmpty()) cached_[flag] = true;
    return status;
  }
  static void Empty(std::vector<double>& v) { std::fill(v.begin(), v.end(), 0.0); }
  template <int N>
  static void Empty(CSparseTensor<N, double>& t) {
    t.Clear();
  }
  static void Empty(double& x) { x = 0.0; }

  // Each ensures one quantity through the model or the own evaluation.
  t_ErrVal EnsurePhiS();
  t_ErrVal EnsureJs();
  t_ErrVal EnsureSs();
  t_ErrVal EnsureTs();
  t_ErrVal EnsurePhiSt();
  t_ErrVal EnsurePhiStt();
  t_ErrVal EnsureJst();
  t_ErrVal EnsureJstt();
  t_ErrVal EnsureSst();
  t_ErrVal EnsurePhiH();
  t_ErrVal EnsureJh();
  t_ErrVal EnsureSh();
  t_ErrVal EnsureTh();
  t_ErrVal EnsurePhiHt();
  t_ErrVal EnsurePhiHtt();
  t_ErrVal EnsureJht();
  t_ErrVal EnsureJhtt();
  t_ErrVal EnsureSht();
  t_ErrVal EnsureH();
  t_ErrVal EnsureHt();
  t_ErrVal EnsureHv();
  t_ErrVal EnsureC();
  t_ErrVal EnsureG();
  t_ErrVal EnsureGt();
  t_ErrVal EnsureGtt();

  /// The time-derivative operations index the velocities by coordinate and
  /// the multiplier rates by hard constraint: "Function not available" for
  /// a model whose counts differ.
  t_ErrVal CheckRateDomain() const;
  /// Adds u * v (times the row's factor when given) at (a, b), or at (b, a)
  /// when `transposed`, for every entry (i, a) -> u of `left` and every
  /// entry (i, b) -> v of `right` in the same row i.
  static void AddRowPairs(const CTensor2& left, const CTensor2& right, const double* rowFactor, bool transposed,
                          CTensor2& out);
  /// The Gauss-Newton term Js^T W Js into H's accumulator, both triangles;
  /// W = 1 without weights.
  void AddGaussNewton(const double* rowWeight);
  /// The three walks of Ss against Js and the third-derivative walk of the
  /// velocity derivative of H, each product times the row's weight when given.
  void AddHessianVelocityTerms(const double* rowWeight, CTensor2& Hv) const;

  int n_, nv_, ms_, mh_, msv_, mhv_;
  std::vector<double> phiS_, phiSt_, phiStt_, phiH_, phiHt_, phiHtt_;
  double objective_ = 0.0;
  std::vector<double> lambda_, lambdaDot_, lambdaDdot_, qDot_;
  CTensor2 Js_, Jh_, Jst_, Jht_, Jstt_, Jhtt_;
  CTensor3 Ss_, Sh_, Sst_, Sht_;
  CTensor4 Ts_, Th_;
  CTensor2 H_, Ht_, Hv_, C_;
  CTensor1 g_, gt_, gtt_;
  /// The KKT matrix of the dense forms.
  CTensor2 denseK_;
  /// Assemble H, C, the KKT matrix and the gradient; one each, so each keeps its own key
  /// order from one assembly to the next.
  detail::CTensor2Accumulator accH_, accC_, accK_, accG_;
  std::array<bool, kNumCached> cached_{};
};

}  // namespace AMech
