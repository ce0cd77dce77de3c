/*
 * Sizes the storage of the least-squares problem and supplies what its subclasses share: moving
 * the model to a step, summing the objective and the Lagrangian, and the dense solve for the
 * design unknowns. The evaluations place the model with SetUpStep and then fetch its values into
 * member buffers, so a later step overwrites the values of an earlier one. SolveReduced expects
 * Ap_, bp_ and coupling_ to be filled by a subclass's elimination, and the step blocks of the
 * direction to hold the solution for an unchanged design.
 */
#include "mech/KinIdentProblem.h"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <new>

#include "base/LogSystem.h"
#include "base/StrUtil.h"
#include "math/LUCompletePivoting.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

namespace {
// The limit is INT_MAX because tensor dimensions are stored as int32_t. A negative count from the
// model, cast to size_t, becomes huge and is rejected here too.
size_t CheckedCount(size_t count) {
  if (count > static_cast<size_t>(INT_MAX)) throw boost::numeric::positive_overflow();
  return count;
}

/// a * b, which must also fit.
size_t CheckedProduct(size_t a, size_t b) {
  size_t product = 0;
  // The wrap must be caught before the range check: with a 64-bit size_t, 2^32 * 2^32 wraps to 0,
  // which CheckedCount would accept.
  if (__builtin_mul_overflow(a, b, &product)) throw boost::numeric::positive_overflow();
  return CheckedCount(product);
}

std::vector<double> TimeList(int numSteps, double tStart, double tEnd, const double* times) {
  // A negative count cannot be allocated.
  if (numSteps < 0) throw std::bad_array_new_length();
  std::vector<double> list(static_cast<size_t>(numSteps));
  if (times) {
    std::copy(times, times + numSteps, list.begin());
  } else if (numSteps == 1) {
    // A single step gets its own case, since the spacing formula would divide by numSteps - 1 = 0.
    // With no steps the list stays empty.
    list[0] = tStart;
  } else if (numSteps >= 2) {
    // Five steps from 0 to 2 give 0, 0.5, 1, 1.5 and 2.
    for (int i = 0; i < numSteps; ++i)
      list[i] = tStart + (static_cast<double>(i) / static_cast<double>(numSteps - 1)) * (tEnd - tStart);
    // Pins the last time to tEnd, which the rounded formula may miss by a last digit.
    list[numSteps - 1] = tEnd;
  }
  return list;
}

void SetDimensions(CTensor2& t, size_t a, size_t b) { t.GetDimensions() = {int32_t(a), int32_t(b)}; }
void SetDimensions(CTensor3& t, size_t a, size_t b, size_t c) {
  t.GetDimensions() = {int32_t(a), int32_t(b), int32_t(c)};
}
}  // namespace

CKinScaleOptProb::CKinScaleOptProb(CKinematicModel& model, int numSteps, double tStart, double tEnd,
                                   const double* times)
    : model_(&model),
      numSteps_(numSteps),
      tStart_(tStart),
      tEnd_(tEnd),
      times_(TimeList(numSteps, tStart, tEnd, times)) {}

CKinScaleSumDiagWeightedLeastSquareOptProb::CKinScaleSumDiagWeightedLeastSquareOptProb(CKinematicModel& model,
                                                                                       int numSteps, double tStart,
                                                                                       double tEnd, const double* times)
    : CKinScaleOptProb(model, numSteps, tStart, tEnd, times),
      nQ_(CheckedCount(static_cast<size_t>(model.GetNumCoordinates()))),
      nP_(CheckedCount(static_cast<size_t>(model.GetNumParameters()))),
      nG_(0),
      nS_(0),
      nH_(CheckedCount(static_cast<size_t>(model.GetNumHardConstraints()))),
      singleStep_(0) {
  nS_ = CheckedCount(static_cast<size_t>(model.GetNumSoftConstraints()));
  nG_ = CheckedCount(static_cast<size_t>(model.GetNumSingleStepTerms()));
  singleStep_ = model.GetSingleStepTermStep();
  // The cast cannot meet a negative count: TimeList has already thrown in the base constructor.
  const size_t N = static_cast<size_t>(numSteps), m = GetStepSize();
  // Every index of the unknowns and of the coupling store must fit.
  CheckedCount(CheckedProduct(N, m) + nP_);
  Q_.assign(N * nQ_, 0.0);
  L_.assign(N * nH_, 0.0);
  p_.assign(nP_, 0.0);
  stepKKT_.assign(m, 0.0);
  softValues_.assign(nS_, 0.0);
  hardValues_.assign(nH_, 0.0);
  weights_.assign(nS_, 0.0);
  singleValues_.assign(nG_, 0.0);
  gradQ_.GetDimensions() = {int32_t(nQ_)};
  gradP_.GetDimensions() = {int32_t(nP_)};
  SetDimensions(Js_, nS_, nQ_);
  SetDimensions(Jh_, nH_, nQ_);
  SetDimensions(Jsp_, nS_, nP_);
  SetDimensions(Jhp_, nH_, nP_);
  SetDimensions(Hpp_, nP_, nP_);
  SetDimensions(Hqp_, nQ_, nP_);
  SetDimensions(Hqq_, nQ_, nQ_);
  SetDimensions(Jg_, nG_, nQ_);
  SetDimensions(Jgp_, nG_, nP_);
  SetDimensions(Ss_, nS_, nQ_, nQ_);
  SetDimensions(Sh_, nH_, nQ_, nQ_);
  SetDimensions(Ssp_, nS_, nP_, nP_);
  SetDimensions(Shp_, nH_, nP_, nP_);
  SetDimensions(Ssqp_, nS_, nQ_, nP_);
  SetDimensions(Shqp_, nH_, nQ_, nP_);
  SetDimensions(Sg_, nG_, nQ_, nQ_);
  SetDimensions(Sgp_, nG_, nP_, nP_);
  SetDimensions(Sgqp_, nG_, nQ_, nP_);
  // One column of length m per step and parameter; 100 steps, 20 parameters and m = 30 need 60,000
  // values. Both products are checked, as this store can outgrow the unknowns.
  coupling_.assign(CheckedProduct(CheckedProduct(N, nP_), m), 0.0);
  // Room for the design parameters alone; a subclass that adds constraints must enlarge Ap_, bp_
  // and the permutations before calling SolveReduced with a larger n.
  Ap_.assign(nP_ * nP_, 0.0);
  bp_.assign(nP_, 0.0);
  stepWork_.assign(m, 0.0);
  colPerm_.assign(nP_ * nP_, 0);
  rowPerm_.assign(nP_ * nP_, 0);
  hardStore_.resize(N);
  softStore_.resize(N);
}

CKinScaleSumDiagWeightedLeastSquareOptProb::~CKinScaleSumDiagWeightedLeastSquareOptProb() = default;

// Does not pass on the design parameters; the caller must have given them to the model beforehand.
void CKinScaleSumDiagWeightedLeastSquareOptProb::SetUpStep(int64_t step) {
  model_->SetTime(times_[static_cast<size_t>(step)]);
  model_->SetPositions(StepQ(step));
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::FetchSoftValues() {
  // Zeroed so that an entry the model leaves unwritten counts as zero instead of keeping the
  // previous step's value.
  std::fill(softValues_.begin(), softValues_.end(), 0.0);
  return model_->GetSoftConstraintValues(softValues_.data());
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::FetchWeights() {
  std::fill(weights_.begin(), weights_.end(), 0.0);
  return model_->GetSoftConstraintWeights(weights_.data());
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::FetchSingleStepTerm() {
  std::fill(singleValues_.begin(), singleValues_.end(), 0.0);
  IDENT_TRY(model_->GetSingleStepTermValues(singleValues_.data()));
  // One weight serves all rows of this term, unlike the soft constraints with a weight per row.
  return model_->GetSingleStepTermWeight(&singleWeight_);
}

// Soft values 2 and -1 with weights 3 and 4 sum to 12 + 4 = 16, so f = 8. On a failing query f
// stays 0, because it is assigned only at the end.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::EvaluateStepObjective(double& f, int64_t step) {
  f = 0.0;
  IDENT_TRY(FetchSoftValues());
  IDENT_TRY(FetchWeights());
  double S = 0.0;
  for (size_t k = 0; k < nS_; ++k) S += softValues_[k] * weights_[k] * softValues_[k];
  // If singleStep_ lies outside 0 .. N - 1, no step matches and the term is left out of the total.
  if (step == singleStep_) {
    IDENT_TRY(FetchSingleStepTerm());
    for (size_t r = 0; r < nG_; ++r) S += singleValues_[r] * singleWeight_ * singleValues_[r];
  }
  f = 0.5 * S;
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::EvaluateObjective(double& F, unsigned char record) {
  F = 0.0;
  // The parameters the model holds apply: the residual evaluation of the
  // same iteration has just passed them on.
  for (int64_t i = 0; i < numSteps_; ++i) {
    // Only the value 1 records; any other value just sums. After a failure F holds the sum of the
    // steps before it.
    if (record == 1) model_->BeginStep(static_cast<int>(i));
    SetUpStep(i);
    double v = 0.0;
    IDENT_TRY(EvaluateStepObjective(v, i));
    F += v;
    if (record == 1) model_->EndStep(static_cast<int>(i), true, true);
  }
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::EvaluateLagrangian(double& L) {
  L = 0.0;
  // Passes p_ on first, because SetDesignParameters changes only the stored copy.
  // EvaluateObjective has no such call and uses whatever parameters the model holds.
  model_->SetParameters(p_.data());
  for (int64_t i = 0; i < numSteps_; ++i) {
    SetUpStep(i);
    stepObjective_ = 0.0;
    IDENT_TRY(EvaluateStepObjective(stepObjective_, i));
    L += stepObjective_;
    std::fill(hardValues_.begin(), hardValues_.end(), 0.0);
    IDENT_TRY(model_->GetHardConstraintValues(hardValues_.data()));
    const double* lambda = StepLambda(i);
    // Adds lambda_i . h_i, which vanishes where the hard constraints hold, leaving the plain
    // objective.
    for (size_t j = 0; j < nH_; ++j) L += lambda[j] * hardValues_[j];
  }
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::SolveKKT(double* direction) {
  std::fill(direction, direction + static_cast<size_t>(numSteps_) * GetStepSize() + nP_, 0.0);
  std::fill(Ap_.begin(), Ap_.end(), 0.0);
  std::fill(bp_.begin(), bp_.end(), 0.0);
  std::fill(coupling_.begin(), coupling_.end(), 0.0);
  // Returns with the direction already zeroed, so a caller that reads it finds no stale values.
  if (numSteps_ >= 1) return AMath::Err::FunctionNotAvailable();
  return SolveReduced(direction, nP_, false);
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProb::SolveReduced(double* direction, size_t n, bool attempts) {
  // Factorises Ap_ in place; the two permutations record the pivot order and must reach the solve
  // below unchanged, together with the rank.
  const size_t rank = AMath::LinAlg::LUDecomposeCompletePivoting(Ap_.data(), n, n, rowPerm_.data(), colPerm_.data(),
                                                                 pivotExchange_, pivotTolerance_);
  if (!attempts && rank < n) {
    LogSystem::Instance().Write(
        "MATH",
        StrUtil::Format("Failed to factorize the Ap matrix: only %d independent rows out of %d found\n",
                        static_cast<int>(rank), static_cast<int>(n)),
        LOG_WARNING);
    return AMath::SolverErr::KinIndeterminate();
  }
  if (attempts) {
    if (rank == n) {
      if (attempts_ > 0) PrintMessage(" - attempt successful, analysis continues.\n");
      // A full-rank system ends the run of deficient ones, so the limit counts consecutive cases
      // only.
      attempts_ = 0;
    } else {
      // With a limit of 10, the tenth deficient system in a row raises the counter from 9 to 10
      // and goes on; the eleventh finds 10 and fails.
      if (attempts_ >= attemptLimit_) return AMath::SolverErr::KinIndeterminate();
      ++attempts_;
      LogSystem::Instance().Write("MATH",
                                  StrUtil::Format("WARNING: Kinematic parameter analysis failed : there are %i design "
                                                  "variables but only %i independent associated optimality conditions",
                                                  static_cast<int>(n), static_cast<int>(rank)),
                                  LOG_WARNING);
      LogSystem::Instance().Write("MATH", StrUtil::Format("\n - attempts to continue (attempt no. %i)\n", attempts_),
                                  LOG_WARNING);
    }
  }
  // Replaces bp_ by the solution. A rank-deficient system can still pass if its right-hand side is
  // consistent; the returned count covers equations that cannot be met.
  const size_t unsolvable = AMath::LinAlg::LUCompletePivotingSolve(Ap_.data(), n, n, bp_.data(), 1, rowPerm_.data(),
                                                                   colPerm_.data(), rank, pivotTolerance_);
  if (unsolvable > 0) {
    LogSystem::Instance().Write(
        "MATH", StrUtil::Format("Position analysis failed :  %i unsolvable constraint(s) found\n", int(unsolvable)),
        LOG_WARNING);
    if (rank < nQ_) {
      Log(LogChan::MATH.Warning, "%s", "WARNING  :  System is kinematically indeterminate");
      return AMath::SolverErr::KinIndeterminate();
    }
    return AMath::SolverErr::KinOverConstrained();
  }
  const size_t N = static_cast<size_t>(numSteps_), m = GetStepSize();
  // Copies all n entries, so the multiplier steps of extra constraints land right behind the
  // parameter steps.
  std::copy(bp_.begin(), bp_.begin() + static_cast<std::ptrdiff_t>(n), direction + N * m);
  for (size_t j = 0; j < N; ++j) {
    double* block = direction + j * m;
    // Stops at nP_ because the extra multipliers do not appear in the step equations. A block
    // entry of -0.5 with column value 2 and dp = 0.1 becomes -0.7.
    for (size_t l = 0; l < nP_; ++l) {
      const double dp = bp_[l];
      // For step 2, parameter 1, nP_ = 3 and m = 4 the column starts at (2 * 3 + 1) * 4 = 28, the
      // layout in which the elimination must have stored it.
      const double* column = coupling_.data() + (j * nP_ + l) * m;
      for (size_t k = 0; k < m; ++k) block[k] -= column[k] * dp;
    }
  }
  return t_ErrVal();
}

}  // namespace AMech
