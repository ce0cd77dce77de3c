/*
 * Evaluates the least-squares objective with one weight per soft constraint, f = 1/2 sum w_i
 * Phi_i^2, together with its gradient, its Hessian and their rates. The weights and their first
 * two time derivatives come from the model and are cached under flags of their own, beside the
 * residuals and Jacobians cached by the base class. Each evaluation empties its output, ensures
 * its inputs and only then sums products, so a failing producer's status comes back with an empty
 * or zero result. Weights count as functions of time alone: no term holds a derivative of a weight
 * by position.
 */
#include "mech/KinOptProblemWeighted.h"

#include <algorithm>
#include <initializer_list>

namespace AMech {

namespace {
using Self = CKinOptProbConstrainedDiagWeightedLeastSquare;
using Fn = t_ErrVal (Self::*)();
}  // namespace

// The base class is constructed first, so ms_ is known when the three weight arrays are sized. The
// model writes through their raw pointers, so they must keep that length.
CKinOptProbConstrainedDiagWeightedLeastSquare::CKinOptProbConstrainedDiagWeightedLeastSquare(CKinematicModel& model)
    : CKinOptProbConstrainedLeastSquare(model), w_(ms_, 0.0), wt_(ms_, 0.0), wtt_(ms_, 0.0) {}

// Both sets of flags must fall together. If the weight flags survived, weights from an earlier
// time would be combined with fresh residuals.
void CKinOptProbConstrainedDiagWeightedLeastSquare::ResetCache() {
  CKinOptProbConstrainedLeastSquare::ResetCache();
  std::fill(std::begin(weightCached_), std::end(weightCached_), false);
}

// Same protocol as the base class's Ensure, but on the weight flags. The array is zeroed before
// the model fills it, so nothing from an earlier fetch remains, and a failure leaves the flag
// unset so that the next call asks the model again.
#define OSMIRA_ENSURE_WEIGHTS(Name, flag, store, call) \
  t_ErrVal Self::Ensure##Name() {                      \
    if (weightCached_[flag]) return t_ErrVal();        \
    std::fill(store.begin(), store.end(), 0.0);        \
    t_ErrVal status = model_.call(store.data());       \
    if (status.IsEmpty()) weightCached_[flag] = true;  \
    return status;                                     \
  }
OSMIRA_ENSURE_WEIGHTS(W, kW, w_, GetSoftConstraintWeights)
OSMIRA_ENSURE_WEIGHTS(Wt, kWt, wt_, GetSoftConstraintWeightRates)
OSMIRA_ENSURE_WEIGHTS(Wtt, kWtt, wtt_, GetSoftConstraintWeightSecondRates)
#undef OSMIRA_ENSURE_WEIGHTS

t_ErrVal Self::EvaluateObjective(double& f) {
  f = 0.0;
  if (t_ErrVal s = EnsurePhiS(); !s.IsEmpty()) return s;
  if (t_ErrVal s = EnsureW(); !s.IsEmpty()) return s;
  // The weight enters once, not squared: w = 2 with a residual of 3 contributes 18 here and 9
  // after the halving.
  for (int i = 0; i < ms_; ++i) f += w_[i] * phiS_[i] * phiS_[i];
  f *= 0.5;
  return t_ErrVal();
}

t_ErrVal Self::EvaluateObjectiveGradient(CTensor1& g) {
  g.Clear();
  for (Fn ensure : std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsureW})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  accG_.Begin();
  // The accumulator takes two indices, so the gradient is gathered as row 0 with the coordinate as
  // column.
  for (const auto& [key, v] : Js_) accG_.Add(0, key[1], w_[key[0]] * v * phiS_[key[0]]);
  accG_.Flush(g);
  return t_ErrVal();
}

t_ErrVal Self::EvaluateObjectiveHessian(CTensor2& H) {
  H.Clear();
  for (Fn ensure : std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsureSs, &Self::EnsureW})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  accH_.Begin();
  // Curvature part of the Hessian. Rows with zero residual or zero weight add nothing, so with all
  // soft constraints met H reduces to Js^T W Js.
  for (const auto& [key, v] : Ss_)
    if (const double x = phiS_[key[0]] * v * w_[key[0]]; x != 0.0) accH_.Add(key[1], key[2], x);
  // Adds into accH_ itself, so it has to stand between Begin and Flush.
  AddGaussNewton(w_.data());
  accH_.Flush(H);
  return t_ErrVal();
}

t_ErrVal Self::EvaluateObjectiveGradientTimeDerivative(CTensor1& gt) {
  gt.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (Fn ensure : std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsurePhiSt, &Self::EnsureJst,
                                             &Self::EnsureW, &Self::EnsureWt})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Jst_)
    if (const double x = phiS_[key[0]] * v * w_[key[0]]; x != 0.0) gt.AddValue({key[1]}, x);
  for (const auto& [key, v] : Js_) {
    const int i = key[0];
    // Rate of the weighted residual w Phi. With w = 2, wt = 0.5, Phi = 4 and Phi_t = 3 the factor
    // is 6 + 2 = 8.
    if (const double x = (phiSt_[i] * w_[i] + phiS_[i] * wt_[i]) * v; x != 0.0) gt.AddValue({key[1]}, x);
  }
  return t_ErrVal();
}

// Treats the gradient as Js^T (w Phi): the loops add Jstt with w Phi, twice Jst with its first
// rate, and Js with its second rate.
t_ErrVal Self::EvaluateObjectiveGradientSecondTimeDerivative(CTensor1& gtt) {
  gtt.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (Fn ensure : std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsurePhiSt, &Self::EnsureJst,
                                             &Self::EnsureJstt, &Self::EnsurePhiStt, &Self::EnsureW, &Self::EnsureWt,
                                             &Self::EnsureWtt})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Jstt_)
    if (const double x = phiS_[key[0]] * v * w_[key[0]]; x != 0.0) gtt.AddValue({key[1]}, x);
  for (const auto& [key, v] : Jst_) {
    const int i = key[0];
    if (const double x = (phiS_[i] * wt_[i] + phiSt_[i] * w_[i]) * 2.0 * v; x != 0.0) gtt.AddValue({key[1]}, x);
  }
  for (const auto& [key, v] : Js_) {
    const int i = key[0];
    // Second rate of w Phi. For w = Phi = t at t = 1 only the mixed term is non-zero and gives 2,
    // the second derivative of t^2.
    const double x = (2.0 * wt_[i] * phiSt_[i] + phiS_[i] * wtt_[i] + w_[i] * phiStt_[i]) * v;
    if (x != 0.0) gtt.AddValue({key[1]}, x);
  }
  return t_ErrVal();
}

t_ErrVal Self::EvaluateObjectiveHessianTimeDerivative(CTensor2& Ht) {
  Ht.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (Fn ensure : std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsureSs, &Self::EnsurePhiSt,
                                             &Self::EnsureJst, &Self::EnsureSst, &Self::EnsureW, &Self::EnsureWt})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Ss_) {
    const int i = key[0];
    if (const double x = (phiSt_[i] * w_[i] + phiS_[i] * wt_[i]) * v; x != 0.0) Ht.AddValue({key[1], key[2]}, x);
  }
  for (const auto& [key, v] : Sst_)
    if (const double x = phiS_[key[0]] * v * w_[key[0]]; x != 0.0) Ht.AddValue({key[1], key[2]}, x);
  // Js^T Wt Js is symmetric by itself, so one call covers both triangles. The Jst products below
  // are not, and need the plain and the transposed call.
  AddRowPairs(Js_, Js_, wt_.data(), false, Ht);
  AddRowPairs(Jst_, Js_, w_.data(), true, Ht);
  AddRowPairs(Jst_, Js_, w_.data(), false, Ht);
  return t_ErrVal();
}

t_ErrVal Self::EvaluateObjectiveHessianVelocityDerivative(CTensor2& Hv) {
  Hv.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (Fn ensure :
       std::initializer_list<Fn>{&Self::EnsurePhiS, &Self::EnsureJs, &Self::EnsureSs, &Self::EnsureTs, &Self::EnsureW})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  // Only w_ is needed: the derivative is taken along the positions, on which the weights do not
  // depend. Their rates belong to the time derivative of the Hessian.
  AddHessianVelocityTerms(w_.data(), Hv);
  return t_ErrVal();
}

}  // namespace AMech
