// The derivative blocks of the identification problem: gradients and
// second derivatives of one step's objective, the step's KKT residual,
// matrix K_i and coupling block B_i, and the design Jacobians of the
// constraints, from the model or from stored forward differences.
#include <bit>
#include <cmath>

#include "mech/KinIdentProblem.h"

namespace AMech {

namespace {
/// Products that are exactly zero are left out so the patterns stay small;
/// a NaN is kept so that it shows.
bool Keep(double u) { return u != 0.0 || std::isnan(u); }
}  // namespace

// Adds the curvature part of a weighted least-squares Hessian: for each constraint r, its value
// v[r] times its weight times its second derivatives. Keys of T are constraint, row, column. With
// w null the one weight W serves all constraints; otherwise W is not read.
void CKinScaleSumDiagWeightedLeastSquareOptProb::AddSecondOrder(const CTensor3& T, const double* v, const double* w,
                                                                double W, detail::CTensor2Accumulator& acc) {
  detail::CTensor2Accumulator::Batch batch(acc);
  for (const auto& [key, x] : T) {
    const double u = v[key[0]] * x * (w ? w[key[0]] : W);
    if (Keep(u)) batch.Add(key[1], key[2], u);
  }
}

// Adds J^T W J, or J^T W D when D is given, one constraint row at a time. Both tensors must
// iterate in ascending row order, since a row is taken as one consecutive run.
void CKinScaleSumDiagWeightedLeastSquareOptProb::AddGaussNewton(const CTensor2& J, const CTensor2* D, const double* w,
                                                                double W, detail::CTensor2Accumulator& acc) {
  detail::CTensor2Accumulator::Batch batch(acc);
  // The entries of one row are consecutive in key order.
  auto rowBegin = J.begin();
  auto dBegin = D ? D->begin() : J.end();
  while (rowBegin != J.end()) {
    const int32_t r = rowBegin->first[0];
    auto rowEnd = rowBegin;
    while (rowEnd != J.end() && rowEnd->first[0] == r) ++rowEnd;
    const double weight = w ? w[r] : W;
    // Pairs are formed from a onwards and mirrored, so a diagonal entry is added once. A row with
    // 3 in column 2 and 4 in column 5, at weight 0.5, adds 4.5 at (2,2), 6 at both (2,5) and
    // (5,2), and 8 at (5,5).
    if (!D) {
      for (auto a = rowBegin; a != rowEnd; ++a)
        for (auto b = a; b != rowEnd; ++b) {
          const int32_t ia = a->first[1], ib = b->first[1];
          const double v = b->second * a->second * weight;
          batch.Add(ia, ib, v);
          if (ib != ia) batch.Add(ib, ia, v);
        }
    } else {
      while (dBegin != D->end() && dBegin->first[0] < r) ++dBegin;
      // dBegin only moves forward, so J and D are merged in a single pass. A row of J that D lacks
      // leaves dEnd equal to dBegin and adds nothing.
      auto dEnd = dBegin;
      while (dEnd != D->end() && dEnd->first[0] == r) ++dEnd;
      for (auto a = rowBegin; a != rowEnd; ++a)
        for (auto d = dBegin; d != dEnd; ++d) batch.Add(a->first[1], d->first[1], d->second * a->second * weight);
      dBegin = dEnd;
    }
    rowBegin = rowEnd;
  }
}

// Forms J^T (w s) and, when G is given, adds W G^T g. The weights and values come from member
// buffers, which the caller must have filled for the current step. The additions are a lambda so
// that they can run into dense_ first and, if InRange then fails, be repeated from the start into
// acc.
void CKinScaleSumDiagWeightedLeastSquareOptProb::SumGradient(const CTensor2& J, const CTensor2* G, size_t n,
                                                             CTensor1& out, detail::CTensor2Accumulator& acc) {
  const double *w = weights_.data(), *s = softValues_.data(), *g = singleValues_.data();
  const double W = singleWeight_;
  auto additions = [&](auto add) {
    for (const auto& [key, v] : J) add(key[1], w[key[0]] * v * s[key[0]]);
    if (G)
      for (const auto& [key, v] : *G) add(key[1], W * v * g[key[0]]);
  };
  dense_.Begin(n);
  additions([this](int32_t k, double x) { dense_.Add(k, x); });
  if (dense_.InRange()) return dense_.Flush(out);
  acc.Begin();
  additions([&acc](int32_t k, double x) { acc.Add(0, k, x); });
  acc.Flush(out);
}

// Differentiates half the weighted sum of squared soft values with respect to q. The model must
// already be set up at this step: the index only decides whether the single-step term joins in.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepObjectiveGradientQ(CTensor1& out, int64_t step) {
  out.Clear();
  IDENT_TRY(FetchSoftValues());
  Js_.Clear();
  IDENT_TRY(model_->GetSoftConstraintJacobian(Js_));
  IDENT_TRY(FetchWeights());
  const bool single = step == singleStep_;
  if (single) {
    // Cleared first because the buffer is shared by all the objective methods and would otherwise
    // keep old numbers wherever the model writes none.
    std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
    IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
    Jg_.Clear();
    IDENT_TRY(model_->GetSingleStepTermJacobian(Jg_));
    IDENT_TRY(model_->GetSingleStepTermWeight(&singleWeight_));
  }
  SumGradient(Js_, single ? &Jg_ : nullptr, nQ_, out, accGradQ_);
  return t_ErrVal();
}

// Works like the q gradient, but step also selects the stored differences when
// numericalDesignJacobians_ is set, so those must be up to date for the current point.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepObjectiveGradientP(CTensor1& out, int64_t step) {
  out.Clear();
  IDENT_TRY(FetchSoftValues());
  Jsp_.Clear();
  IDENT_TRY(SoftConstraintJacobianP(Jsp_, step));
  IDENT_TRY(FetchWeights());
  const bool single = step == singleStep_;
  if (single) {
    std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
    IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
    Jgp_.Clear();
    IDENT_TRY(model_->GetSingleStepTermParameterJacobian(Jgp_));
    IDENT_TRY(model_->GetSingleStepTermWeight(&singleWeight_));
  }
  SumGradient(Jsp_, single ? &Jgp_ : nullptr, nP_, out, accGradP_);
  return t_ErrVal();
}

// Gives the full second derivative, not just the Gauss-Newton part: differentiating J^T (w s) once
// more yields J^T W J plus the constraint curvatures scaled by w s. The single-step term
// contributes the same two parts under its scalar weight.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepObjectiveHessianQQ(CTensor2& out, int64_t step) {
  out.Clear();
  accQQ_.Begin();
  IDENT_TRY(FetchSoftValues());
  Js_.Clear();
  IDENT_TRY(model_->GetSoftConstraintJacobian(Js_));
  Ss_.Clear();
  IDENT_TRY(model_->GetSoftConstraintHessian(Ss_));
  IDENT_TRY(FetchWeights());
  AddSecondOrder(Ss_, softValues_.data(), weights_.data(), 0.0, accQQ_);
  AddGaussNewton(Js_, nullptr, weights_.data(), 0.0, accQQ_);
  if (step == singleStep_) {
    std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
    IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
    Jg_.Clear();
    IDENT_TRY(model_->GetSingleStepTermJacobian(Jg_));
    Sg_.Clear();
    IDENT_TRY(model_->GetSingleStepTermHessian(Sg_));
    IDENT_TRY(model_->GetSingleStepTermWeight(&singleWeight_));
    AddSecondOrder(Sg_, singleValues_.data(), nullptr, singleWeight_, accQQ_);
    AddGaussNewton(Jg_, nullptr, nullptr, singleWeight_, accQQ_);
  }
  accQQ_.Flush(out);
  return t_ErrVal();
}

// Rows belong to q and columns to p, so Js_ is the left factor and Jsp_ the right one. Swapping
// them would give the transposed block.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepObjectiveHessianQP(CTensor2& out, int64_t step) {
  out.Clear();
  accQP_.Begin();
  IDENT_TRY(FetchSoftValues());
  Jsp_.Clear();
  IDENT_TRY(SoftConstraintJacobianP(Jsp_, step));
  Js_.Clear();
  IDENT_TRY(model_->GetSoftConstraintJacobian(Js_));
  Ssqp_.Clear();
  IDENT_TRY(model_->GetSoftConstraintMixedHessian(Ssqp_));
  IDENT_TRY(FetchWeights());
  AddSecondOrder(Ssqp_, softValues_.data(), weights_.data(), 0.0, accQP_);
  AddGaussNewton(Js_, &Jsp_, weights_.data(), 0.0, accQP_);
  if (step == singleStep_) {
    std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
    IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
    Jgp_.Clear();
    IDENT_TRY(model_->GetSingleStepTermParameterJacobian(Jgp_));
    Jg_.Clear();
    IDENT_TRY(model_->GetSingleStepTermJacobian(Jg_));
    Sgqp_.Clear();
    IDENT_TRY(model_->GetSingleStepTermMixedHessian(Sgqp_));
    IDENT_TRY(model_->GetSingleStepTermWeight(&singleWeight_));
    AddSecondOrder(Sgqp_, singleValues_.data(), nullptr, singleWeight_, accQP_);
    AddGaussNewton(Jg_, &Jgp_, nullptr, singleWeight_, accQP_);
  }
  accQP_.Flush(out);
  return t_ErrVal();
}

// With numericalDesignJacobians_ set, the first derivatives come from the stored differences,
// while the second derivatives are still requested from the model.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepObjectiveHessianPP(CTensor2& out, int64_t step) {
  out.Clear();
  accPP_.Begin();
  IDENT_TRY(FetchSoftValues());
  Jsp_.Clear();
  IDENT_TRY(SoftConstraintJacobianP(Jsp_, step));
  Ssp_.Clear();
  IDENT_TRY(model_->GetSoftConstraintParameterHessian(Ssp_));
  IDENT_TRY(FetchWeights());
  AddSecondOrder(Ssp_, softValues_.data(), weights_.data(), 0.0, accPP_);
  AddGaussNewton(Jsp_, nullptr, weights_.data(), 0.0, accPP_);
  if (step == singleStep_) {
    std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
    IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
    Jgp_.Clear();
    IDENT_TRY(model_->GetSingleStepTermParameterJacobian(Jgp_));
    Sgp_.Clear();
    IDENT_TRY(model_->GetSingleStepTermParameterHessian(Sgp_));
    IDENT_TRY(model_->GetSingleStepTermWeight(&singleWeight_));
    AddSecondOrder(Sgp_, singleValues_.data(), nullptr, singleWeight_, accPP_);
    AddGaussNewton(Jgp_, nullptr, nullptr, singleWeight_, accPP_);
  }
  accPP_.Flush(out);
  return t_ErrVal();
}

// Fills r with the stationarity part, objective gradient plus Jh^T lambda, in the first nQ_
// entries and the hard constraint values in the nH_ after them. The gradient is assigned before
// the multiplier terms are added: a gradient of 2 with lambda 3 and J 0.5 gives 3.5.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::EvaluateStepKKTConditions(double* r, int64_t step) {
  std::fill(r, r + GetStepSize(), 0.0);
  IDENT_TRY(StepObjectiveGradientQ(gradQ_, step));
  Jh_.Clear();
  IDENT_TRY(model_->GetHardConstraintJacobian(Jh_));
  std::fill(hardValues_.begin(), hardValues_.end(), 0.0);
  IDENT_TRY(model_->GetHardConstraintValues(hardValues_.data()));
  for (const auto& [key, v] : gradQ_) r[key[0]] = v;
  const double* lambda = StepLambda(step);
  for (const auto& [key, J] : Jh_) r[key[1]] += lambda[key[0]] * J;
  for (size_t j = 0; j < nH_; ++j) r[nQ_ + j] = hardValues_[j];
  return t_ErrVal();
}

// R holds one block of m entries per step, followed by nP_ design entries; 3 steps with m = 5 and
// 2 parameters make 17, with the design part starting at 15. The parameters are shared by all
// steps, so their stationarity condition is summed over the whole loop, whereas each step block is
// simply copied.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::EvaluateKKTConditions(double* R) {
  const size_t N = static_cast<size_t>(numSteps_), m = GetStepSize();
  std::fill(R, R + N * m + nP_, 0.0);
  model_->SetParameters(p_.data());
  // The update drives the model through all steps and fills the stores that the loop reads through
  // the JacobianP helpers. It therefore has to finish before SetUpStep positions the model for the
  // first evaluation.
  if (numericalDesignJacobians_) IDENT_TRY(UpdateNumericalJacobiansP());
  double* design = R + N * m;
  for (int64_t i = 0; i < numSteps_; ++i) {
    SetUpStep(i);
    IDENT_TRY(EvaluateStepKKTConditions(stepKKT_.data(), i));
    std::copy(stepKKT_.begin(), stepKKT_.end(), R + static_cast<size_t>(i) * m);
    scratch1_.Clear();
    IDENT_TRY(StepObjectiveGradientP(scratch1_, i));
    for (const auto& [key, v] : scratch1_) design[key[0]] += v;
    Jhp_.Clear();
    IDENT_TRY(HardConstraintJacobianP(Jhp_, i));
    const double* lambda = StepLambda(i);
    for (const auto& [key, D] : Jhp_) design[key[1]] += lambda[key[0]] * D;
  }
  return t_ErrVal();
}

// Builds the symmetric matrix with the Lagrangian's second derivatives at the top left, Jh as the
// lower border and its transpose at the right; no entries are set in the lower right block. With
// nQ_ = 4, the derivative of constraint 1 by coordinate 2 goes to (5,2) and (2,5).
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepKKTMatrix(CTensor2& K, int64_t step) {
  K.Clear();
  Jh_.Clear();
  IDENT_TRY(model_->GetHardConstraintJacobian(Jh_));
  IDENT_TRY(StepObjectiveHessianQQ(Hqq_, step));
  Sh_.Clear();
  IDENT_TRY(model_->GetHardConstraintHessian(Sh_));
  accK_.Begin();
  {
    detail::CTensor2Accumulator::Batch batch(accK_);
    for (const auto& [key, v] : Hqq_) batch.Set(key[0], key[1], v);
    const double* lambda = StepLambda(step);
    for (const auto& [key, T] : Sh_) batch.Add(key[1], key[2], lambda[key[0]] * T);
    const int32_t nQ = static_cast<int32_t>(nQ_);
    for (const auto& [key, J] : Jh_) {
      batch.Set(key[1], nQ + key[0], J);
      batch.Set(nQ + key[0], key[1], J);
    }
  }
  accK_.Flush(K);
  return t_ErrVal();
}

// This is the derivative of the step's KKT residual with respect to p, so its rows follow the
// layout of that residual: nQ_ stationarity rows, then the hard constraints, whose row index is
// shifted by nQ_.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepCouplingMatrix(CTensor2& B, int64_t step) {
  B.Clear();
  IDENT_TRY(StepObjectiveHessianQP(Hqp_, step));
  Shqp_.Clear();
  IDENT_TRY(model_->GetHardConstraintMixedHessian(Shqp_));
  Jhp_.Clear();
  IDENT_TRY(HardConstraintJacobianP(Jhp_, step));
  accB_.Begin();
  for (const auto& [key, v] : Hqp_) accB_.Set(key[0], key[1], v);
  const double* lambda = StepLambda(step);
  for (const auto& [key, T] : Shqp_) accB_.Add(key[1], key[2], lambda[key[0]] * T);
  const int32_t nQ = static_cast<int32_t>(nQ_);
  for (const auto& [key, D] : Jhp_) accB_.Set(nQ + key[0], key[1], D);
  accB_.Flush(B);
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepKKTMatrixDense(double* K, int64_t step) {
  const size_t m = GetStepSize();
  std::fill(K, K + m * m, 0.0);
  IDENT_TRY(StepKKTMatrix(scratch2_, step));
  for (const auto& [key, v] : scratch2_) K[static_cast<size_t>(key[0]) * m + key[1]] = v;
  return t_ErrVal();
}

// Unlike the row-major K, B is stored by columns, each parameter owning m consecutive numbers.
// With m = 5, the entry at row 3 of parameter 1 lands at index 8.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::StepCouplingMatrixDense(double* B, int64_t step) {
  const size_t m = GetStepSize();
  std::fill(B, B + m * nP_, 0.0);
  IDENT_TRY(StepCouplingMatrix(scratch2_, step));
  for (const auto& [key, v] : scratch2_) B[static_cast<size_t>(key[1]) * m + key[0]] = v;
  return t_ErrVal();
}

// The entries are written into out without clearing it, so callers clear it first. In the
// numerical case the store is read as it stands, with no check of whether it still fits the
// current point.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::SoftConstraintJacobianP(CTensor2& out, int64_t step) {
  if (!numericalDesignJacobians_) return model_->GetSoftConstraintParameterJacobian(out);
  for (const auto& [key, v] : softStore_[static_cast<size_t>(step)]) out.SetValue(key, v);
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::HardConstraintJacobianP(CTensor2& out, int64_t step) {
  if (!numericalDesignJacobians_) return model_->GetHardConstraintParameterJacobian(out);
  for (const auto& [key, v] : hardStore_[static_cast<size_t>(step)]) out.SetValue(key, v);
  return t_ErrVal();
}

// Moves finished differences into the sorted stores. The first argument counts parameters done for
// all steps, the second the steps that also have the next one. After a stop at parameter 2, step
// 3, steps 0 to 2 hold three parameters and later steps two; columns beyond that are unwritten and
// must not be read.
void CKinScaleSumDiagWeightedLeastSquareOptProb::FlushDifferences(size_t parameters, size_t stepsOfLast) {
  const size_t N = static_cast<size_t>(numSteps_), nC = nS_ + nH_;
  for (size_t i = 0; i < N; ++i) {
    // Entries in key order (constraint, then parameter), so each one appends.
    const size_t done = std::min(i < stepsOfLast ? parameters + 1 : parameters, nP_);
    const double* d = diff_.data() + i * nC * nP_;
    for (size_t l = 0; l < nC; ++l, d += nP_) {
      // Most constraints depend on few parameters: a row of zeros (of
      // either sign) is passed over in one test.
      uint64_t bits = 0;
      // Shifting out the sign bit makes -0.0 count as zero, while a NaN keeps bits set and so is
      // not skipped.
      for (size_t j = 0; j < done; ++j) bits |= std::bit_cast<uint64_t>(d[j]) << 1;
      if (bits == 0) continue;
      for (size_t j = 0; j < done; ++j) {
        const double v = d[j];
        if (!Keep(v)) continue;
        if (l < nS_)
          softStore_[i].SetValue({int32_t(l), int32_t(j)}, v);
        else
          hardStore_[i].SetValue({int32_t(l - nS_), int32_t(j)}, v);
      }
    }
  }
}

// Takes forward differences of all constraint values, shifting one parameter at a time by an
// absolute 1e-6. A value moving from 3.0 to 3.000004 gives a derivative of 4. In each step's block
// the nS_ soft values come first, then the nH_ hard ones.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::UpdateNumericalJacobiansP() {
  constexpr double kStep = 1e-6;
  const size_t N = static_cast<size_t>(numSteps_), nC = nS_ + nH_;
  // The differences of all steps are kept until every parameter is done and
  // then stored in key order: storing them parameter by parameter would
  // insert into the middle of each step's sorted store.
  // Every entry is written before it is read: no zeroing of these large
  // arrays on each call.
  differencesValid_ = false;
  base_.resize(N * nC);
  diff_.resize(N * nC * nP_);
  perturbed_.assign(nC, 0.0);
  model_->SetParameters(p_.data());
  for (size_t i = 0; i < N; ++i) {
    SetUpStep(static_cast<int64_t>(i));
    std::fill(base_.begin() + i * nC, base_.begin() + (i + 1) * nC, 0.0);
    IDENT_TRY(model_->GetSoftConstraintValues(base_.data() + i * nC));
    IDENT_TRY(model_->GetHardConstraintValues(base_.data() + i * nC + nS_));
    softStore_[i].Clear();
    hardStore_[i].Clear();
  }
  for (size_t j = 0; j < nP_; ++j) {
    model_->BeginStep(static_cast<int>(j));
    shifted_ = p_;
    shifted_[j] += kStep;
    model_->SetParameters(shifted_.data());
    for (size_t i = 0; i < N; ++i) {
      SetUpStep(static_cast<int64_t>(i));
      // Zeroed like the base values, so a constraint the model leaves unwritten differs by exactly
      // 0 and is dropped from the store.
      std::fill(perturbed_.begin(), perturbed_.end(), 0.0);
      t_ErrVal status = model_->GetSoftConstraintValues(perturbed_.data());
      if (status.IsEmpty()) status = model_->GetHardConstraintValues(perturbed_.data() + nS_);
      if (!status.IsEmpty()) {
        FlushDifferences(j, i);
        return status;
      }
      double* d = diff_.data() + i * nC * nP_;
      const double* e0 = base_.data() + i * nC;
      for (size_t l = 0; l < nC; ++l) d[l * nP_ + j] = (perturbed_[l] - e0[l]) / kStep;
    }
    model_->EndStep(static_cast<int>(j), false, false);
  }
  FlushDifferences(nP_, 0);
  model_->SetParameters(p_.data());
  // The point is recorded only after all differences have succeeded; an early return leaves
  // differencesValid_ false, so UpdateNumericalJacobiansPIfMoved computes them again.
  differencesQ_ = Q_;
  differencesP_ = p_;
  differencesValid_ = true;
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::UpdateNumericalJacobiansPIfMoved() {
  if (differencesValid_ && differencesQ_ == Q_ && differencesP_ == p_) return t_ErrVal();
  return UpdateNumericalJacobiansP();
}

}  // namespace AMech
