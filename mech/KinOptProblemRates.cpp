// Time derivatives of the least-squares problem: the right-hand sides of
// the KKT conditions differentiated once and twice along the motion, and the
// derivatives of the objective's gradient and Hessian they are built from.
#include <algorithm>

#include "math/ErrVal.h"
#include "mech/KinOptProblem.h"

namespace AMech {

namespace {
/// The entries of one row of an order-2 tensor.
std::pair<CTensor2::const_iterator, CTensor2::const_iterator> Row(const CTensor2& t, int row) {
  // The binary search needs the tensor to iterate in ascending order of its first index. A row
  // without entries gives first == last, so the callers' loops simply do nothing for it.
  const auto first = std::lower_bound(t.begin(), t.end(), row, [](const auto& e, int r) { return e.first[0] < r; });
  auto last = first;
  while (last != t.end() && last->first[0] == row) ++last;
  return {first, last};
}
}  // namespace

// The rate evaluations call this before they fetch anything. They use a Jacobian's column number
// to index qDot_ and a hard constraint's row number to index lambdaDot_, which is meaningful only
// when the counts agree.
t_ErrVal CKinOptProbConstrainedLeastSquare::CheckRateDomain() const {
  if (nv_ != n_ || mhv_ != mh_) return AMath::Err::FunctionNotAvailable();
  return t_ErrVal();
}

// Sums over the shared row index, so the result is left^T W right, or its transpose. With entry
// (2, 0) -> 3 in left, (2, 1) -> 4 in right and rowFactor[2] = 0.5, the value 6 is added at (0,
// 1), or at (1, 0) when transposed. It adds to what out already holds, so the caller clears out
// first.
void CKinOptProbConstrainedLeastSquare::AddRowPairs(const CTensor2& left, const CTensor2& right,
                                                    const double* rowFactor, bool transposed, CTensor2& out) {
  for (const auto& [key, u] : left) {
    const auto [first, last] = Row(right, key[0]);
    for (auto f = first; f != last; ++f) {
      const double x = rowFactor ? f->second * u * rowFactor[key[0]] : u * f->second;
      if (transposed)
        out.AddValue({f->first[1], key[1]}, x);
      else
        out.AddValue({key[1], f->first[1]}, x);
    }
  }
}

// Differentiates H = Js^T W Js + sum w_i Phi_i Ss_i with respect to q, along qDot_. For the single
// row Phi = q0 q1 at q = (2, 3) with velocity (1, 0), Js is (3, 2) and Ss has 1 at (0, 1) and (1,
// 0). The walks then sum to 6 at (0, 1) and (1, 0) and to 4 at (1, 1), which is the derivative of
// [[q1^2, 2 q0 q1], [2 q0 q1, q0^2]] by q0.
void CKinOptProbConstrainedLeastSquare::AddHessianVelocityTerms(const double* rowWeight, CTensor2& Hv) const {
  const double* qd = qDot_.data();
  auto add = [&Hv](int a, int b, double x) {
    if (x != 0.0) Hv.AddValue({a, b}, x);
  };
  // The third derivatives are contracted with the velocity over their middle coordinate index; the
  // outer two remain as row and column.
  for (const auto& [key, v] : Ts_) {
    const double w = rowWeight ? rowWeight[key[0]] : 1.0;
    add(key[1], key[3], phiS_[key[0]] * v * qd[key[2]] * w);
  }
  // Every (Ss, Js) pair of one row, once per target of the product rule.
  for (int walk = 0; walk < 3; ++walk) {
    for (const auto& [key, s] : Ss_) {
      const double w = rowWeight ? rowWeight[key[0]] : 1.0;
      const int j = key[1], k = key[2];
      const auto [first, last] = Row(Js_, key[0]);
      for (auto e = first; e != last; ++e) {
        const int m = e->first[1];
        const double u = e->second;
        // The derivative falls on the left Jacobian factor: Ss times velocity takes the row, Js
        // the column.
        if (walk == 0) add(j, m, s * u * qd[k] * w);
        // The derivative falls on the residual in front of Ss: Js times velocity is its rate, and
        // Ss keeps both of its indices.
        if (walk == 1) add(j, k, s * u * qd[m] * w);
        // The mirror of walk 0, with the derivative on the right Jacobian factor. Both are needed
        // for a symmetric result.
        if (walk == 2) add(m, k, s * u * qd[j] * w);
      }
    }
  }
}

// Differentiates g = Js^T Phi_s by explicit time at fixed positions, giving Jst^T Phi_s + Js^T
// Phi_st. The motion's share is left out because the KKT matrix multiplies the velocities on the
// other side of the system.
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveGradientTimeDerivative(CTensor1& gt) {
  gt.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  // Producers run in list order and the first failure ends the evaluation with gt still empty;
  // quantities fetched before it stay cached.
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsurePhiS, &CKinOptProbConstrainedLeastSquare::EnsureJs,
                      &CKinOptProbConstrainedLeastSquare::EnsurePhiSt, &CKinOptProbConstrainedLeastSquare::EnsureJst})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Jst_)
    if (const double x = phiS_[key[0]] * v; x != 0.0) gt.AddValue({key[1]}, x);
  for (const auto& [key, v] : Js_)
    if (const double x = phiSt_[key[0]] * v; x != 0.0) gt.AddValue({key[1]}, x);
  return t_ErrVal();
}

// Product rule applied twice: Jstt^T Phi_s + 2 Jst^T Phi_st + Js^T Phi_stt. For Phi = q t^2 at q =
// t = 1 the three loops add 2, 8 and 2, and 12 is indeed the second time derivative of g = q t^4.
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveGradientSecondTimeDerivative(CTensor1& gtt) {
  gtt.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsurePhiS, &CKinOptProbConstrainedLeastSquare::EnsureJs,
                      &CKinOptProbConstrainedLeastSquare::EnsurePhiSt, &CKinOptProbConstrainedLeastSquare::EnsureJst,
                      &CKinOptProbConstrainedLeastSquare::EnsureJstt, &CKinOptProbConstrainedLeastSquare::EnsurePhiStt})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Jstt_)
    if (const double x = phiS_[key[0]] * v; x != 0.0) gtt.AddValue({key[1]}, x);
  for (const auto& [key, v] : Jst_)
    if (const double x = 2.0 * v * phiSt_[key[0]]; x != 0.0) gtt.AddValue({key[1]}, x);
  for (const auto& [key, v] : Js_)
    if (const double x = phiStt_[key[0]] * v; x != 0.0) gtt.AddValue({key[1]}, x);
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveHessianTimeDerivative(CTensor2& Ht) {
  Ht.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsurePhiS, &CKinOptProbConstrainedLeastSquare::EnsureJs,
                      &CKinOptProbConstrainedLeastSquare::EnsureSs, &CKinOptProbConstrainedLeastSquare::EnsurePhiSt,
                      &CKinOptProbConstrainedLeastSquare::EnsureJst, &CKinOptProbConstrainedLeastSquare::EnsureSst})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  for (const auto& [key, v] : Sst_)
    if (const double x = phiS_[key[0]] * v; x != 0.0) Ht.AddValue({key[1], key[2]}, x);
  for (const auto& [key, v] : Ss_)
    if (const double x = phiSt_[key[0]] * v; x != 0.0) Ht.AddValue({key[1], key[2]}, x);
  // The Jacobian product contributes Jst^T Js and its transpose Js^T Jst; dropping either call
  // would leave Ht unsymmetric.
  AddRowPairs(Jst_, Js_, nullptr, false, Ht);
  AddRowPairs(Jst_, Js_, nullptr, true, Ht);
  return t_ErrVal();
}

t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateObjectiveHessianVelocityDerivative(CTensor2& Hv) {
  Hv.Clear();
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsurePhiS, &CKinOptProbConstrainedLeastSquare::EnsureJs,
                      &CKinOptProbConstrainedLeastSquare::EnsureSs, &CKinOptProbConstrainedLeastSquare::EnsureTs})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  AddHessianVelocityTerms(nullptr, Hv);
  return t_ErrVal();
}

// Negated explicit time derivative of the KKT residual, the right-hand side whose unknowns are the
// velocities and multiplier rates. The multipliers in lambda_ must already belong to the current
// positions. r needs room for n_ + mh_ values and stays all zero on failure.
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateVelocityRHS(double* r) {
  std::fill(r, r + n_ + mh_, 0.0);
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsureJht, &CKinOptProbConstrainedLeastSquare::EnsurePhiHt,
                      &CKinOptProbConstrainedLeastSquare::EnsureGt})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  // Plain assignment is enough here because r was just zeroed and gt_ holds one entry per
  // coordinate; the loops after it must subtract.
  for (const auto& [key, v] : gt_) r[key[0]] = -v;
  for (const auto& [key, v] : Jht_) r[key[1]] -= lambda_[key[0]] * v;
  for (int i = 0; i < mh_; ++i) r[n_ + i] = -phiHt_[i];
  return t_ErrVal();
}

// Differentiates the KKT residual twice along the motion and moves everything free of
// accelerations to the right-hand side. The velocities and multiplier rates enter as known values,
// so the velocity system has to be solved and its result set before this is called.
t_ErrVal CKinOptProbConstrainedLeastSquare::EvaluateAccelerationRHS(double* r) {
  std::fill(r, r + n_ + mh_, 0.0);
  if (t_ErrVal s = CheckRateDomain(); !s.IsEmpty()) return s;
  for (auto ensure : {&CKinOptProbConstrainedLeastSquare::EnsureGtt, &CKinOptProbConstrainedLeastSquare::EnsureHt,
                      &CKinOptProbConstrainedLeastSquare::EnsureHv, &CKinOptProbConstrainedLeastSquare::EnsurePhiHtt,
                      &CKinOptProbConstrainedLeastSquare::EnsureSh, &CKinOptProbConstrainedLeastSquare::EnsureJht,
                      &CKinOptProbConstrainedLeastSquare::EnsureSht, &CKinOptProbConstrainedLeastSquare::EnsureJhtt,
                      &CKinOptProbConstrainedLeastSquare::EnsureTh})
    if (t_ErrVal s = (this->*ensure)(); !s.IsEmpty()) return s;
  const double* qd = qDot_.data();
  const double* ld = lambdaDot_.data();
  const double* l = lambda_.data();
  // From here to the Th_ loop the first n_ rows are filled. Mixed derivatives, such as multiplier
  // rate with velocity or time with velocity, arise twice in the second derivative and so carry
  // the factor 2.
  for (const auto& [key, v] : Sh_) r[key[1]] -= 2.0 * v * ld[key[0]] * qd[key[2]];
  for (const auto& [key, v] : Jht_) r[key[1]] -= 2.0 * v * ld[key[0]];
  // Hv_ already contains one velocity factor, so a single further product gives the term quadratic
  // in the velocities, without a factor 2.
  for (const auto& [key, v] : Hv_) r[key[0]] -= qd[key[1]] * v;
  for (const auto& [key, v] : Ht_) r[key[0]] -= 2.0 * v * qd[key[1]];
  for (const auto& [key, v] : gtt_) r[key[0]] -= v;
  for (const auto& [key, v] : Sht_) r[key[1]] -= 2.0 * v * l[key[0]] * qd[key[2]];
  for (const auto& [key, v] : Jhtt_) r[key[1]] -= l[key[0]] * v;
  for (const auto& [key, v] : Th_) r[key[1]] -= l[key[0]] * v * qd[key[2]] * qd[key[3]];
  // The hard constraint rows start at offset n_. For Phi_h = q^2 - t^2 at q = t = 1 with velocity
  // 1, this loop gives -2 and phiHtt_ = -2 gives +2, so the row is 0, as fits the unaccelerated
  // motion q = t.
  for (const auto& [key, v] : Sh_) r[n_ + key[0]] -= qd[key[1]] * v * qd[key[2]];
  for (const auto& [key, v] : Jht_) r[n_ + key[0]] -= 2.0 * v * qd[key[1]];
  for (int i = 0; i < mh_; ++i) r[n_ + i] -= phiHtt_[i];
  return t_ErrVal();
}

}  // namespace AMech
