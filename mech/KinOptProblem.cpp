/*
 * Supplies the objective, Lagrangian, KKT residual and KKT matrix of a least-squares problem: half
 * the squared soft constraints are minimised while the hard constraints hold. The base class
 * answers its evaluations with a "not available" status, and the constrained problem replaces
 * those it can compute. Model quantities and derived terms are held in members, each reached
 * through an Ensure function with its own flag in cached_. The setters drop the flags of what they
 * make stale, so new state has to come in through them and not directly through the model. Sums of
 * sparse products go through accumulators, opened with Begin and written to the tensor with Flush.
 */
#include "mech/KinOptProblem.h"

#include <algorithm>

#include "math/ErrVal.h"

namespace AMech {

namespace {
t_ErrVal NotAvailable() { return AMath::Err::FunctionNotAvailable(); }
}  // namespace

// These defaults leave their output argument untouched, so a caller has to look at the status
// before reading the result.
t_ErrVal CKinOptProblem::EvaluateObjective(double&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveGradient(CTensor1&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveHessian(CTensor2&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateLagrangian(double&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateLagrangianGradient(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateKKTResidual(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateVelocityRHS(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateAccelerationRHS(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateKKTMatrix(CTensor2&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateKKTMatrixDense(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateVelocityKKTMatrixDense(double*) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateConstraintHessianTerm(CTensor2&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveGradientTimeDerivative(CTensor1&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveGradientSecondTimeDerivative(CTensor1&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveHessianTimeDerivative(CTensor2&) { return NotAvailable(); }
t_ErrVal CKinOptProblem::EvaluateObjectiveHessianVelocityDerivative(CTensor2&) { return NotAvailable(); }

// The sizes are read from the model once, and the setters copy by them, so the model's counts must
// stay as they are for the life of the problem.
CKinOptProbConstrainedLeastSquare::CKinOptProbConstrainedLeastSquare(CKinematicModel& model)
    : CKinOptProblem(model),
      n_(model.GetNumCoordinates()),
      nv_(model.GetNumVelocities()),
      ms_(model.GetNumSoftConstraints()),
      mh_(model.GetNumHardConstraints()),
      msv_(model.GetNumSoftVelocityConstraints()),
      mhv_(model.GetNumHardVelocityConstraints()),
      phiS_(ms_, 0.0),
      phiSt_(ms_, 0.0),
      phiStt_(ms_, 0.0),
      phiH_(mh_, 0.0),
      phiHt_(mh_, 0.0),
      phiHtt_(mh_, 0.0),
      lambda_(mh_, 0.0),
      lambdaDot_(mh_, 0.0),
      lambdaDdot_(mh_, 0.0),
      qDot_(nv_, 0.0) {
  // The first index is the constraint and the others are coordinates: with 3 soft constraints and
  // 5 coordinates Js_ is 3 x 5 and Ss_ is 3 x 5 x 5.
  for (CTensor2* t : {&Js_, &Jst_, &Jstt_}) t->GetDimensions() = {ms_, n_};
  for (CTensor2* t : {&Jh_, &Jht_, &Jhtt_}) t->GetDimensions() = {mh_, n_};
  for (CTensor3* t : {&Ss_, &Sst_}) t->GetDimensions() = {ms_, n_, n_};
  for (CTensor3* t : {&Sh_, &Sht_}) t->GetDimensions() = {mh_, n_, n_};
  Ts_.GetDimensions() = {ms_, n_, n_, n_};
  Th_.GetDimensions() = {mh_, n_, n_, n_};
  for (CTensor2* t : {&H_, &Ht_, &Hv_, &C_}) t->GetDimensions() = {n_, n_};
  for (CTensor1* t : {&g_, &gt_, &gtt_}) t->GetDimensions() = {n_};
  denseK_.GetDimensions() = {n_ + mh_, n_ + mh_};
}

void CKinOptProbConstrainedLeastSquare::ResetCache() { cached_.fill(false); }

// Everything cached may depend on time, so all flags are dropped, even when t is the value already
// set.
void CKinOptProbConstrainedLeastSquare::SetTime(double t) {
  ResetCache();
  CKinOptProblem::SetTime(t);
  model_.SetTime(t);
}

void CKinOptProbConstrainedLeastSquare::SetPositions(const double* q) {
  ResetCache();
  model_.SetPositions(q);
}

// Only the velocity derivative of the Hessian is dropped; constraint values, Jacobians and the
// parts of the KKT matrix stay cached for the current time and positions.
void CKinOptProbConstrainedLeastSquare::SetVelocities(const double* v) {
  std::copy(v, v + nv_, qDot_.begin());
  cached_[kHv] = false;
  model_.SetVelocities(v);
}

void CKinOptProbConstrainedLeastSquare::SetMultipliers(const double* lambda) {
  std::copy(lambda, lambda + mh_, lambda_.begin());
  // C_ is the cached term weighted by lambda_. The Lagrangian, its gradient and the KKT residual
  // multiply by lambda_ when called and need no flag. Another cached quantity that reads lambda_
  // would have to be dropped here too.
  cached_[kC] = false;
}

// Reads mhv_ values into a store of length mh_, so mhv_ must not exceed mh_; entries beyond mhv_
// are not written.
void CKinOptProbConstrainedLeastSquare::SetMultiplierVelocities(const double* lambdaDot) {
  std::copy(lambdaDot, lambdaDot + mhv_, lambdaDot_.begin());
}

void CKinOptProbConstrainedLeastSquare::SetMultiplierAccelerations(const double* lambdaDdot) {
  std::copy(lambdaDdot, lambdaDdot + mhv_, lambdaDdot_.begin());
}

void CKinOptProbConstrainedLeastSquare::GetMultipliers(double* lambda) const {
  std::copy(lambda_.begin(), lambda_.end(), lambda);
}

// The caller's buffer needs room for mhv_ values only, although the store has mh_.
void CKinOptProbConstrainedLeastSquare::GetMultiplierVelocities(double* lambdaDot) const {
  std::copy(lambdaDot_.begin(), lambdaDot_.begin() + mhv_, lambdaDot);
}

void CKinOptProbConstrainedLeastSquare::GetMultiplierAccelerations(double* lambdaDdot) const {
  std::copy(lambdaDdot_.begin(), lambdaDdot_.begin() + mhv_, lambdaDdot);
}

// The model quantities at the current time and positions.
#define OSMIRA_ENSURE_MODEL(Name, flag, store, call)                     \
  t_ErrVal CKinOptProbConstrainedLeastSquare::Ensure##Name() {           \
    return Ensure(flag, store, [this](auto& s) { return model_.call; }); \
  }
// Flag and store must stay paired one to one: if two quantities shared a flag, filling the first
// would make the second look current. Vectors are handed to the model as raw pointers, so they
// rely on the lengths given in the constructor.
OSMIRA_ENSURE_MODEL(PhiS, kPhiS, phiS_, GetSoftConstraintValues(s.data()))
OSMIRA_ENSURE_MODEL(Js, kJs, Js_, GetSoftConstraintJacobian(s))
OSMIRA_ENSURE_MODEL(Ss, kSs, Ss_, GetSoftConstraintHessian(s))
OSMIRA_ENSURE_MODEL(Ts, kTs, Ts_, GetSoftConstraintThirdDerivatives(s))
OSMIRA_ENSURE_MODEL(PhiSt, kPhiSt, phiSt_, GetSoftConstraintTimeDerivatives(s.data()))
OSMIRA_ENSURE_MODEL(PhiStt, kPhiStt, phiStt_, GetSoftConstraintSecondTimeDerivatives(s.data()))
OSMIRA_ENSURE_MODEL(Jst, kJst, Jst_, GetSoftConstraintJacobianTimeDerivatives(s))
OSMIRA_ENSURE_MODEL(Jstt, kJstt, Jstt_, GetSoftConstraintJacobianSecondTimeDerivatives(s))
OSMIRA_ENSURE_MODEL(Sst, kSst, Sst_, GetSoftConstraintHessianTimeDerivatives(s))
OSMIRA_ENSURE_MODEL(PhiH, kPhiH, phiH_, GetHardConstraintValues(s.data()))
OSMIRA_ENSURE_MODEL(Jh, kJh, Jh_, GetHardConstraintJacobian(s))
OSMIRA_ENSURE_MODEL(Sh, kSh, Sh_, GetHardConstraintHessian(s))
OSMIRA_ENSURE_MODEL(Th, kTh, Th_, GetHardConstraintThirdDerivatives(s))
OSMIRA_ENSURE_MODEL(PhiHt, kPhiHt, phiHt_, GetHardConstraintTimeDerivatives(s.data()))
OSMIRA_ENSURE_MODEL(PhiHtt, kPhiHtt, phiHtt_, GetHardConstraintSecondTimeDerivatives(s.data()))
OSMIRA_ENSURE_MODEL(Jht, kJht, Jht_, GetHardConstraintJacobianTimeDerivatives(s))
OSMIRA_ENSURE_MODEL(Jhtt, kJhtt, Jhtt_, GetHardConstraintJacobianSecondTimeDerivatives(s))
OSMIRA_ENSURE_MODEL(Sht, kSht, Sht_, GetHardConstraintHessianTimeDerivatives(s))
#undef OSMIRA_ENSURE_MODEL

// The problem's own quantities, through the virtual evaluations so that a
// subclass's objective is used.
#define OSMIRA_ENSURE_OWN(Name, flag, store, call)                   \
  t_ErrVal CKinOptProbConstrainedLeastSquare::Ensure##Name() {       \
    return Ensure(flag, store, [this](auto& s) { return call(s); }); \
  }
OSMIRA_ENSURE_OWN(H, kH, H_, EvaluateObjectiveHessian)
OSMIRA_ENSURE_OWN(Ht, kHt, Ht_, EvaluateObjectiveHessianTimeDerivative)
OSMIRA_ENSURE_OWN(Hv, kHv, Hv_, EvaluateObjectiveHessianVelocityDerivative)
OSMIRA_ENSURE_OWN(C, kC, C_, EvaluateConstraintHessianTerm)
OSMIRA_ENSURE_OWN(G, kG, g_, EvaluateObjectiveGradient)
OSMIRA_ENSURE_OWN(Gt, kGt, gt_, EvaluateObjectiveGradientTimeDerivative)
OSMIRA_ENSURE_OWN(Gtt, kGtt, gtt_, EvaluateObjectiveGradientSecondTimeDerivative)
#undef OSMIRA_ENSURE_OWN

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjective(double& f) {
  // Soft constraint values 3 and 4 give 0.5 * (9 + 16) = 12.5. A failure leaves f at 0, which only
  // the status tells apart from a perfect fit.
  f = 0.0;
  if (t_ErrVal s = EnsurePhiS(); !s.IsEmpty()) return s;
  for (double v : phiS_) f += v * v;
  f *= 0.5;
  return t_ErrVal();
}

// The gradient is Js^T * phiS: a constraint value of 2 with the Jacobian row (1, 3) contributes
// (2, 6).
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveGradient(CTensor1& g) {
  g.Clear();
  if (t_ErrVal s = EnsurePhiS(); !s.IsEmpty()) return s;
  if (t_ErrVal s = EnsureJs(); !s.IsEmpty()) return s;
  accG_.Begin();
  for (const auto& [key, v] : Js_) {
    const double x = phiS_[key[0]] * v;
    // Zero products are left out, so which entries g receives can vary with the constraint values;
    // code reading g has to treat an absent entry as 0.
    if (x != 0.0) accG_.Add(0, key[1], x);
  }
  accG_.Flush(g);
  return t_ErrVal();
}

// Adds Js^T * W * Js to accH_, with W the diagonal of rowWeight, or the identity when it is null.
// The caller must have opened accH_ and ensured Js_.
void CKinOptProbConstrainedLeastSquare::AddGaussNewton(const double* rowWeight) {
  for (auto e = Js_.begin(); e != Js_.end(); ++e) {
    const int row = e->first[0];
    const double w = rowWeight ? rowWeight[row] : 1.0;
    // Relies on Js_ being iterated row by row, since the scan stops at the first entry of another
    // row. Starting at e visits each pair once, and the mirrored Add supplies the other triangle.
    // A row with 2 in column 0 and 3 in column 1 adds 4 at (0,0), 6 at (0,1) and (1,0), and 9 at
    // (1,1).
    for (auto f = e; f != Js_.end() && f->first[0] == row; ++f) {
      const int a = e->first[1], b = f->first[1];
      const double x = rowWeight ? f->second * e->second * w : e->second * f->second;
      accH_.Add(a, b, x);
      if (b != a) accH_.Add(b, a, x);
    }
  }
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveHessian(CTensor2& H) {
  H.Clear();
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsurePhiS, &CKinOptProbConstrainedLeastSquare::EnsureJs,
                      &CKinOptProbConstrainedLeastSquare::EnsureSs})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  accH_.Begin();
  // The curvature part of the Hessian, each constraint's second derivatives weighted by its value,
  // so it fades as the fit gets exact. An entry is added only at its own place: H is symmetric
  // only if the model delivers both (a,b) and (b,a). Skipped zeros mean that the pattern of H may
  // change from one point to the next.
  for (const auto& [key, v] : Ss_) {
    const double x = phiS_[key[0]] * v;
    if (x != 0.0) accH_.Add(key[1], key[2], x);
  }
  AddGaussNewton(nullptr);
  accH_.Flush(H);
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateConstraintHessianTerm(CTensor2& C) {
  C.Clear();
  if (t_ErrVal s = EnsureSh(); !s.IsEmpty()) return s;
  accC_.Begin();
  // Unlike in the objective's Hessian, zero products are added too, so the places addressed do not
  // depend on which multipliers happen to be 0.
  for (const auto& [key, v] : Sh_) accC_.Add(key[1], key[2], lambda_[key[0]] * v);
  accC_.Flush(C);
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateLagrangian(double& L) {
  // Goes through the cache and the virtual evaluation, so repeated calls at one point that differ
  // only in lambda_ reuse the objective.
  t_ErrVal s = Ensure(kObjective, objective_, [this](double& f) { return EvaluateObjective(f); });
  if (!s.IsEmpty()) return s;
  if (s = EnsurePhiH(); !s.IsEmpty()) return s;
  double sum = 0.0;
  for (int i = 0; i < mh_; ++i) sum += lambda_[i] * phiH_[i];
  L = sum + objective_;
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateLagrangianGradient(double* r) {
  // g_ is sparse and assigns only the entries it has; the others must already be 0 before the
  // Jacobian terms are added.
  std::fill(r, r + n_, 0.0);
  if (t_ErrVal s = EnsureG(); !s.IsEmpty()) return s;
  if (t_ErrVal s = EnsureJh(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : g_) r[key[0]] = v;
  for (const auto& [key, v] : Jh_) r[key[1]] += lambda_[key[0]] * v;
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateKKTResidual(double* r) {
  std::fill(r, r + n_ + mh_, 0.0);
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsureG, &CKinOptProbConstrainedLeastSquare::EnsureJh,
                      &CKinOptProbConstrainedLeastSquare::EnsurePhiH})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  // The gradient is assigned and the multiplier terms are added afterwards; in the other order the
  // assignment would wipe out their contributions.
  for (const auto& [key, v] : g_) r[key[0]] = v;
  for (const auto& [key, v] : Jh_) r[key[1]] += lambda_[key[0]] * v;
  for (int i = 0; i < mh_; ++i) r[n_ + i] = phiH_[i];
  return t_ErrVal();
}

// Builds the symmetric block matrix with H + C at the top left, Jh^T at the top right, Jh at the
// bottom left and no entries at the bottom right. It is the derivative of the KKT residual with
// respect to coordinates and multipliers.
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateKKTMatrix(CTensor2& K) {
  K.Clear();
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsureJh, &CKinOptProbConstrainedLeastSquare::EnsureH,
                      &CKinOptProbConstrainedLeastSquare::EnsureC})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  accK_.Begin();
  // H is Set and C then Added on top, so this order matters: a Set after the Add would replace the
  // constraint curvature.
  for (const auto& [key, v] : H_) accK_.Set(key[0], key[1], v);
  for (const auto& [key, v] : C_) accK_.Add(key[0], key[1], v);
  // Each Jacobian entry is placed twice: with n_ = 5, constraint 1 and coordinate 2 go to (2, 6)
  // and (6, 2).
  for (const auto& [key, v] : Jh_) {
    accK_.Set(key[1], n_ + key[0], v);
    accK_.Set(n_ + key[0], key[1], v);
  }
  accK_.Flush(K);
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateKKTMatrixDense(double* A) {
  // Computed as size_t so that N * N is not formed in int. Rows are stored one after another: with
  // n_ = 5 and mh_ = 2, N is 7 and entry (2, 6) lands at 7 * 2 + 6 = 20.
  const size_t N = static_cast<size_t>(n_) + mh_;
  std::fill(A, A + N * N, 0.0);
  if (t_ErrVal s = EvaluateKKTMatrix(denseK_); !s.IsEmpty()) return s;
  for (const auto& [key, v] : denseK_) A[N * key[0] + key[1]] = v;
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateVelocityKKTMatrixDense(double* A) {
  EvaluateKKTMatrixDense(A);
  return t_ErrVal();
}

}  // namespace AMech
