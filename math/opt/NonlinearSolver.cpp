#include "math/opt/NonlinearSolver.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "math/opt/CvxKernels.h"
#include "math/opt/ShortVectors.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

/// The vectors of one iteration, sized with the problem so that the loop
/// never allocates.
template <typename U, typename V>
struct CNonlinearSolver<U, V>::Work {
  V rx, ry, rz;      // residuals
  V dx, dy, dz, ds;  // predictor directions
  V cx, cy, cz;      // corrector right-hand sides and directions
  V cs;              // corrector slack direction
  V czu;             // corrector dz, unscaled
  V zinv;            // 1 / z
  V tx, ty, tz;      // residuals at the trial points of the merit line search

  void Size(int m, int n, int p) {
    for (V* v : {&rx, &dx, &cx, &tx}) v->ResizeAndFill(n, 1, 0.0);
    for (V* v : {&ry, &dy, &cy, &ty}) v->ResizeAndFill(p, 1, 0.0);
    for (V* v : {&rz, &dz, &ds, &cz, &cs, &czu, &zinv, &tz}) v->ResizeAndFill(m, 1, 0.0);
  }
};

namespace {

double MaxAbsOf(const MatrixFC<double>& v) { return LinAlg::MaxAbs(v.GetData(), v.GetNumberOfElements()); }

/// A solve from the last solution stops only once its gap is also below
/// this share of the gap tolerances. A fresh solve reaches the stopping
/// test with its gap cut by the last of a run of steady reductions, so it
/// usually lands well inside the tolerance; a warm solve takes few, uneven
/// steps and may stop just under it. An unknown at an active bound stays
/// off the bound by about its share of the gap over its multiplier, so that
/// difference shows in the solution (an activity at its zero bound twice
/// as far from 0 as a fresh solve leaves it). The extra share costs about
/// one iteration where the gap decides.
constexpr double kWarmGapShare = 0.1;

}  // namespace

template <typename U, typename V>
CNonlinearSolver<U, V>::CNonlinearSolver(const U& G, const V& h, const V& A, const V& b)
    : CCvxSolver<U, V>(G, h, A, b), work_(std::make_unique<Work>()) {
  // The base has just reset itself: only this layer's vectors remain.
  SizeOwnVectors();
}

template <typename U, typename V>
CNonlinearSolver<U, V>::~CNonlinearSolver() = default;

template <typename U, typename V>
void CNonlinearSolver<U, V>::Reset(bool) {
  CCvxSolver<U, V>::Reset(true);
  SizeOwnVectors();
}

template <typename U, typename V>
bool CNonlinearSolver<U, V>::Renew(const U& G, const V& h, const V& A, const V& b) {
  if (!CCvxSolver<U, V>::Renew(G, h, A, b)) return false;
  SizeOwnVectors();
  return true;
}

template <typename U, typename V>
void CNonlinearSolver<U, V>::SizeOwnVectors() {
  xs.ResizeAndFill(this->n, 1, 0.0);
  ys.ResizeAndFill(this->p, 1, 0.0);
  zs.ResizeAndFill(this->m, 1, 0.0);
  ss.ResizeAndFill(this->m, 1, 0.0);
  if (work_) work_->Size(this->m, this->n, this->p);
}

template <typename U, typename V>
t_ErrVal CNonlinearSolver<U, V>::solve() {
  return solve(0);
}

template <typename U, typename V>
void CNonlinearSolver<U, V>::EvaluateResiduals(V& rx, V& ry, V& rz) {
  SetGradient(rx);
  if (this->SmallProductsApply(this->gtCopy_)) {
    // No equality rows: A^T y and A x add nothing.
    ry.AssignValues(this->b);
    detail::Difference(this->s.GetData(), this->h.GetData(), this->m, rz.GetData());
    return this->AddSmallProducts(*this->gtCopy_, rz, this->x, this->z, nullptr, rx, rz);
  }
  this->MulGt(this->z, rx, 1.0, 1.0);
  this->MulAt(this->y, rx, 1.0, 1.0);
  ry.AssignValues(this->b);
  this->MulA(this->x, ry, 1.0, -1.0);
  detail::Difference(this->s.GetData(), this->h.GetData(), this->m, rz.GetData());
  this->MulG(this->x, rz, 1.0, 1.0);
}

template <typename U, typename V>
void CNonlinearSolver<U, V>::SetGradient(V& g) {
  g.Fill(0.0);
  this->AddGradient(g);
}

template <typename U, typename V>
const t_ErrVal& CNonlinearSolver<U, V>::CannotBacktrack() const {
  return std::is_same_v<U, MatrixCCS<double>> ? SolverErr::NlpSparseCannotBacktrack()
                                              : SolverErr::NlpDenseCannotBacktrack();
}

template <typename U, typename V>
const t_ErrVal& CNonlinearSolver<U, V>::MaxLineSearch() const {
  return std::is_same_v<U, MatrixCCS<double>> ? SolverErr::NlpSparseMaxLineSearch()
                                              : SolverErr::NlpDenseMaxLineSearch();
}

template <typename U, typename V>
bool CNonlinearSolver<U, V>::BacktrackIntoDomain(const V& dx, double& step) {
  return detail::BacktrackIntoDomain(this->x, xs, dx, step, MaxLineSearchSteps,
                                     [this] { return lastObjective_ = ObjectiveValue(); });
}

template <typename U, typename V>
bool CNonlinearSolver<U, V>::FiniteWithin(double, long) {
  return false;
}

template <typename U, typename V>
bool CNonlinearSolver<U, V>::BacktrackPredictor(const V& dx, double& step) {
  // The trial point x + step dx has sum_i |x_i| below this reach (by far
  // more than any rounding of the sum); a NaN or an infinity in x or dx
  // makes the reach one, and then f is evaluated as always. The value f
  // takes there is not used: the corrector's backtracking evaluates f
  // again before anything reads it.
  if (MaxLineSearchSteps > 0) {
    const double* xv = this->x.GetData();
    const double* dv = dx.GetData();
    // Four partial sums: any order of the additions bounds the same.
    double part[4] = {0.0, 0.0, 0.0, 0.0};
    const int n = this->n;
    int i = 0;
    for (; i + 4 <= n; i += 4)
      for (int k = 0; k < 4; ++k) part[k] += std::fabs(xv[i + k]) + step * std::fabs(dv[i + k]);
    for (; i < n; ++i) part[0] += std::fabs(xv[i]) + step * std::fabs(dv[i]);
    const double reach = (part[0] + part[1]) + (part[2] + part[3]);
    if (FiniteWithin(2.0 * reach, solves_)) return true;
  }
  return BacktrackIntoDomain(dx, step);
}

template <typename U, typename V>
bool CNonlinearSolver<U, V>::BacktrackOnMerit(const V& dx, const V& dy, const V& dz, const V& ds, double& step,
                                              double phi0, double slope) {
  // The trials evaluate into scratch: the residuals of the restored iterate
  // stay as they were.
  Work& wk = *work_;
  V &x = this->x, &y = this->y, &z = this->z, &s = this->s;
  return detail::BacktrackOnMerit({&x, &y, &z, &s}, {&xs, &ys, &zs, &ss}, {&dx, &dy, &dz, &ds}, step,
                                  MaxLineSearchSteps, phi0, slope, [&] {
                                    EvaluateResiduals(wk.tx, wk.ty, wk.tz);
                                    return wx_ * detail::Norm2(wk.tx) + wg_ * detail::ShortDot(s, z);
                                  });
}

template <typename U, typename V>
t_ErrVal CNonlinearSolver<U, V>::solve(int mode) {
  if (WarmStart == nullptr) return Iterate(mode, false);
  CCvxWarmStart& start = *WarmStart;
  start.Started = start.Fits(this->m, this->n, this->p);
  start.Repeated = false;
  const int limit = this->MaxIterations;
  if (start.Started && start.ColdIterations > 0) this->MaxIterations = std::min(limit, start.ColdIterations);
  t_ErrVal status = Iterate(mode, start.Started);
  this->MaxIterations = limit;
  int iterations = this->IterationIndex;
  const auto failed = [](const t_ErrVal& st) { return !st.IsEmpty() && !st.IsSameAs(SolverErr::CvxNearlyOptimal()); };
  if (start.Started && failed(status)) {
    // A start far from the new problem's path may stall; the standard start
    // solves whatever a fresh solver would.
    start.Repeated = true;
    start.Held = false;
    this->x.Fill(0.0);
    this->y.Fill(0.0);
    this->z.Fill(1.0);
    this->s.Fill(1.0);
    status = Iterate(mode, false);
    iterations += this->IterationIndex;
  }
  if (!start.Started || start.Repeated) start.ColdIterations = this->IterationIndex + 1;
  if (failed(status)) start.Held = false;
  start.Iterations = iterations;
  return status;
}

template <typename U, typename V>
t_ErrVal CNonlinearSolver<U, V>::Iterate(int mode, bool warm) {
  std::unique_ptr<LogStream> log = this->OpenIterationLog();
  ++solves_;
  t_ErrVal& status = this->Status;
  if (this->x.GetNumberOfElements() == 0) return status = t_ErrVal();
  const int m = this->m;
  V &x = this->x, &y = this->y, &z = this->z, &s = this->s, &d = this->d;
  Work& wk = *work_;
  V &rx = wk.rx, &ry = wk.ry, &rz = wk.rz;
  if (log) *log << "CNonlinearSolver<U,V>::solve(..)\n     pcost      dcost      gap      pres     dres\n";
  EvaluateResiduals(rx, ry, rz);
  const detail::ResidualNorms start = detail::Norm2Of(rx, ry, rz);
  const double rx0 = std::max(1.0, start.x), ry0 = std::max(1.0, start.y), rz0 = std::max(1.0, start.z);
  wx_ = 0.5 / rx0;
  wg_ = 0.5 / detail::ShortDot(s, z);
  if (this->MaxIterations < 1) return status = SolverErr::CvxMaxIterations();
  // The scales above are the object's own iterate's (the standard start
  // when the solver is new), so that the stopping test does not depend on
  // where the iteration starts.
  CCvxWarmStart* const kept = WarmStart;
  if (warm) kept->Load(x, y, z, s);
  if (kept != nullptr) kept->Held = false;

  // f at the iterate, when the last step's domain backtracking evaluated it
  // at the very point the update then made (the same sum of x and the step).
  bool objectiveKnown = false;
  double knownObjective = 0.0;
  // The residuals at the iterate are known when they were evaluated at the
  // very same point: above, at a start not replaced by the warm one, and by
  // the merit line search's accepted trial, whose iterate is the sum the
  // update then makes.
  bool residualsKnown = !warm;
  for (int k = 0; k < this->MaxIterations; ++k) {
    this->IterationIndex = k;
    if (!residualsKnown) EvaluateResiduals(rx, ry, rz);
    residualsKnown = false;
    const detail::ResidualNorms norms = detail::Norm2Of(rx, ry, rz);
    const double nx = norms.x;
    const double gap = detail::ShortDot(s, z);
    const double pcost = objectiveKnown ? knownObjective : ObjectiveValue();
    const double dcost = pcost + detail::ShortDot(y, ry) + detail::ShortDot(z, rz) - gap;
    double pres = std::max(norms.z / rz0, norms.y / ry0);
    double dres = nx / rx0;
    if (log) {
      const double narrow[] = {gap, pres, dres};
      *log << detail::FormatIterationLine(k, pcost, dcost, narrow, 3);
    }
    if (mode == 1) {
      pres = std::max(norms.z, norms.y);
      dres = nx;
    } else if (mode == 2) {
      pres = std::max(MaxAbsOf(rz), MaxAbsOf(ry));
      dres = MaxAbsOf(rx);
    }
    // Dividing the gap scales the absolute and the relative gap tolerance
    // alike.
    if (this->Converged(pres, dres, warm ? gap / kWarmGapShare : gap, pcost, dcost, 1.0)) {
      if (kept != nullptr) kept->Keep(x, y, z, s);
      return status = t_ErrVal();
    }

    if (!detail::Scaling(s.GetData(), z.GetData(), m, d.GetData(), this->dinv.GetData()))
      return status = SolverErr::CvxUnspecifiedError();
    this->dinvCurrent_ = true;
    if (this->FactorKKT() != 0) {
      if (!this->Converged(pres, dres, gap, pcost, dcost, 1000.0)) return status = SolverErr::CvxSingularKKT();
      if (kept != nullptr) kept->Keep(x, y, z, s);
      return status = SolverErr::CvxNearlyOptimal();
    }

    // Predictor (affine scaling) direction.
    std::copy_n(rx.GetData(), this->n, wk.dx.GetData());
    std::copy_n(ry.GetData(), this->p, wk.dy.GetData());
    detail::Difference(rz.GetData(), s.GetData(), m, wk.dz.GetData());
    this->SolveKKTRefined(wk.dx, wk.dy, wk.dz);
    const V& dinv = this->dinv;
    detail::PredictorSteps(s.GetData(), d.GetData(), dinv.GetData(), m, wk.dz.GetData(), wk.ds.GetData());
    double alpha = detail::MaxStep(s.GetData(), wk.ds.GetData(), m, 1.0);
    alpha = detail::MaxStep(z.GetData(), wk.dz.GetData(), m, alpha);
    if (!BacktrackPredictor(wk.dx, alpha)) return status = CannotBacktrack();
    const double phi0 = wx_ * nx + wg_ * gap;
    if (MeritLineSearch && !BacktrackOnMerit(wk.dx, wk.dy, wk.dz, wk.ds, alpha, phi0, 1.0))
      return status = MaxLineSearch();

    // Centring.
    const auto [sigma, mu] = detail::CalcCentring(z.GetData(), s.GetData(), wk.dz.GetData(), wk.ds.GetData(), m, alpha,
                                                  gap, MeritLineSearch, wk.zinv.GetData());
    const double* zinv = wk.zinv.GetData();

    // Corrector.
    const double keep = MeritLineSearch ? 1.0 - sigma : 1.0;
    for (int i = 0; i < this->n; ++i) wk.cx[i] = keep * rx[i];
    for (int i = 0; i < this->p; ++i) wk.cy[i] = keep * ry[i];
    detail::CorrectorRhs(zinv, rz.GetData(), s.GetData(), wk.dz.GetData(), wk.ds.GetData(), m, sigma, mu,
                         MeritLineSearch, wk.cz.GetData());
    this->SolveKKTRefined(wk.cx, wk.cy, wk.cz);
    detail::CorrectorSteps(zinv, wk.cz.GetData(), d.GetData(), dinv.GetData(), s.GetData(), wk.dz.GetData(),
                           wk.ds.GetData(), m, sigma, mu, MeritLineSearch, wk.cs.GetData(), wk.czu.GetData());
    double beta = detail::MaxStep(s.GetData(), wk.cs.GetData(), m, 1.0);
    beta = 0.99 * detail::MaxStep(z.GetData(), wk.czu.GetData(), m, beta);
    if (!BacktrackIntoDomain(wk.cx, beta)) return status = CannotBacktrack();
    if (MeritLineSearch && !BacktrackOnMerit(wk.cx, wk.cy, wk.czu, wk.cs, beta, phi0, 1.0 - sigma))
      return status = MaxLineSearch();
    objectiveKnown = !MeritLineSearch;
    knownObjective = lastObjective_;

    detail::ShortAxpy(wk.cx, x, beta);
    detail::ShortAxpy(wk.cy, y, beta);
    detail::ShortAxpy(wk.czu, z, beta);
    detail::ShortAxpy(wk.cs, s, beta);
    if (MeritLineSearch) {
      rx.AssignValues(wk.tx);
      ry.AssignValues(wk.ty);
      rz.AssignValues(wk.tz);
      residualsKnown = true;
    }
  }
  return status = SolverErr::CvxMaxIterations();
}

template <typename U, typename V>
t_ErrVal CNonlinearSolver<U, V>::SolveWithToleranceLoop(int mode) {
  const t_ErrVal first = solve(mode);
  if (!first.IsEmpty()) return first;
  const V xr(this->x);
  V difference(this->n, 1, 0.0);
  std::ostream& out = this->Out();
  for (const double factor : {0.1, 10.0}) {
    double accumulated[4] = {1.0, 1.0, 1.0, 1.0};
    for (int round = 0; round < 3; ++round) {
      Reset(false);
      this->AbsGapTol *= factor;
      this->DualTol *= factor;
      this->PrimalTol *= factor;
      this->RelGapTol *= factor;
      for (double& a : accumulated) a *= factor;
      const t_ErrVal again = solve(mode);
      if (!again.IsEmpty()) {
        out << "1" << std::endl;
        continue;
      }
      difference.AssignValues(xr);
      difference.Subtract(this->x);
      out << "for tol change ";
      for (const double a : accumulated) out << a << ";";
      out << "( " << this->AbsGapTol << ", " << this->DualTol << ", " << this->PrimalTol << ", " << this->RelGapTol
          << ") "
          << ": 2-err=" << difference.Nrm2() << ", maxerr=" << MaxAbsOf(difference)
          << ", iter: " << this->IterationIndex << std::endl;
    }
    for (int round = 0; round < 3; ++round) {
      this->AbsGapTol /= factor;
      this->DualTol /= factor;
      this->PrimalTol /= factor;
      this->RelGapTol /= factor;
    }
  }
  out << "solve done" << std::endl;
  this->x.AssignValues(xr);
  return first;
}

template class CNonlinearSolver<MatrixCCS<double>, MatrixFC<double>>;
template class CNonlinearSolver<MatrixFC<double>, MatrixFC<double>>;

}  // namespace AMath::Opt
