// The generic predictor-corrector iteration of the dense solver.
#include "math/opt/MPC.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "math/opt/MPCKernels.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

/// The vectors of one iteration, sized with the problem.
struct CMPC::Work {
  V rx, ry, rz;             // residuals
  V ux, uy, uz, dz, ds;     // predictor: right-hand sides in place, then directions
  V vx, vy, vz, cz, cs;     // corrector likewise
  V dinv, zinv;             // 1 / d, 1 / z
  V dsdz;                   // ds o dz o zinv, the second-order term of the corrector
  V tx, ty, tz;             // residuals at the trial points of the merit line search
  std::vector<int> blocks;  // blocks of four rows that the step rule visits

  Work(int nI, int nV, int nE)
      : rx(nV, 1, 0.0),
        ry(nE, 1, 0.0),
        rz(nI, 1, 0.0),
        ux(nV, 1, 0.0),
        uy(nE, 1, 0.0),
        uz(nI, 1, 0.0),
        dz(nI, 1, 0.0),
        ds(nI, 1, 0.0),
        vx(nV, 1, 0.0),
        vy(nE, 1, 0.0),
        vz(nI, 1, 0.0),
        cz(nI, 1, 0.0),
        cs(nI, 1, 0.0),
        dinv(nI, 1, 0.0),
        zinv(nI, 1, 0.0),
        dsdz(nI, 1, 0.0),
        tx(nV, 1, 0.0),
        ty(nE, 1, 0.0),
        tz(nI, 1, 0.0),
        blocks(nI / 4 + 1, 0) {}
};

namespace {

void CopyValues(CMPC::V& to, const CMPC::V& from) {
  std::copy(from.GetData(), from.GetData() + from.GetNumberOfElements(), to.GetData());
}

}  // namespace

CMPC::CMPC(int nI, int nV, int nE)
    : CCvxSolverBase(nI, nV, nE),
      xs(nV, 1, 0.0),
      ys(nE, 1, 0.0),
      zs(nI, 1, 0.0),
      ss(nI, 1, 0.0),
      d(nI, 1, 0.0),
      work_(std::make_unique<Work>(nI, nV, nE)) {}

CMPC::~CMPC() = default;

bool CMPC::BacktrackIntoDomain(const V& dx, double& step, bool keep) {
  // x is the saved point at the first trial: only later trials restore it.
  CopyValues(xs, x);
  bool inside = false;
  domainTrial_ = true;
  for (int trial = 0; trial < MaxLineSearchSteps && !inside; ++trial) {
    if (trial > 0) CopyValues(x, xs);
    dx.Axpy(x, step);
    inside = ObjectiveValue() != std::numeric_limits<double>::infinity();
    if (!inside) step *= 0.5;
  }
  domainTrial_ = false;
  if (!(keep && inside)) CopyValues(x, xs);
  return inside;
}

bool CMPC::BacktrackOnMerit(const V& dx, const V& dy, const V& dz, const V& ds, double& step, double phi0, double slope,
                            bool keep) {
  // The trials evaluate into scratch: the residuals of the restored iterate
  // stay as they were.
  Work& wk = *work_;
  V* const iterate[4] = {&x, &y, &z, &s};
  V* const saved[4] = {&xs, &ys, &zs, &ss};
  const V* const direction[4] = {&dx, &dy, &dz, &ds};
  for (int k = 0; k < 4; ++k) CopyValues(*saved[k], *iterate[k]);
  bool accepted = false;
  meritTrial_ = true;
  for (int trial = 0; trial < MaxLineSearchSteps && !accepted; ++trial) {
    for (int k = 0; k < 4; ++k) {
      if (trial > 0) CopyValues(*iterate[k], *saved[k]);
      direction[k]->Axpy(*iterate[k], step);
    }
    EvaluateResiduals(wk.tx, wk.ty, wk.tz);
    accepted = (1.0 - 0.01 * slope * step) * phi0 > cx_ * detail::Norm2(wk.tx) + cg_ * s.Dot(z);
    if (!accepted) step *= 0.5;
  }
  meritTrial_ = false;
  if (!(keep && accepted))
    for (int k = 0; k < 4; ++k) CopyValues(*iterate[k], *saved[k]);
  return accepted;
}

t_ErrVal CMPC::solve() {
  if (x.GetNumberOfElements() == 0) return Status = t_ErrVal();
  if (n < p) return Status = SolverErr::MPCMalformedProblem();
  std::unique_ptr<LogStream> log = OpenIterationLog();
  if (log) *log << "CMPC::solve()\n     pcost      dcost      gap      pres     dres\n";
  Work& wk = *work_;
  V &rx = wk.rx, &ry = wk.ry, &rz = wk.rz;
  EvaluateResiduals(rx, ry, rz);
  const double rhox = std::max(1.0, detail::Norm2(rx)), rhoy = std::max(1.0, detail::Norm2(ry)),
               rhoz = std::max(1.0, detail::Norm2(rz));
  cx_ = 0.5 / rhox;
  cg_ = 0.5 / s.Dot(z);
  double* const dsdz = MeritLineSearch ? nullptr : wk.dsdz.GetData();

  for (int k = 0; k < MaxIterations; ++k) {
    IterationIndex = k;
    residualObjectiveSet_ = false;
    EvaluateResiduals(rx, ry, rz);
    // A negative ratio fails only when the iterate has not converged.
    const bool scaled =
        detail::MpcScaling(z.GetData(), s.GetData(), rz.GetData(), m, d.GetData(), wk.dinv.GetData(), wk.uz.GetData());
    const double nx = detail::Norm2(rx);
    const double gap = s.Dot(z);
    const double pcost = residualObjectiveSet_ ? residualObjective_ : ObjectiveValue();
    const double dcost = pcost + y.Dot(ry) + z.Dot(rz) - gap;
    const double dres = nx / rhox;
    const double pres = std::max(detail::Norm2(rz) / rhoz, detail::Norm2(ry) / rhoy);
    if (log) {
      const double narrow[] = {gap, pres, dres};
      *log << detail::FormatIterationLine(k, pcost, dcost, narrow, 3);
    }
    if (Converged(pres, dres, gap, pcost, dcost, 1.0)) return Status = t_ErrVal();
    if (!scaled) return Status = SolverErr::CvxUnspecifiedError();
    if (FactorKKT() != 0)
      return Status = Converged(pres, dres, gap, pcost, dcost, 1000.0) ? SolverErr::CvxNearlyOptimal()
                                                                       : SolverErr::CvxSingularKKT();

    // Predictor.
    CopyValues(wk.ux, rx);
    CopyValues(wk.uy, ry);
    SolveKKT(wk.ux, wk.uy, wk.uz);
    double alpha = detail::MpcDirections(d.GetData(), wk.dinv.GetData(), wk.uz.GetData(), s.GetData(), z.GetData(), m,
                                         1.0, wk.dz.GetData(), wk.ds.GetData(), wk.blocks.data());
    if (!BacktrackIntoDomain(wk.ux, alpha, false)) return Status = SolverErr::MPCCannotBacktrack();
    const double phi0 = cx_ * nx + cg_ * gap;
    if (MeritLineSearch && !BacktrackOnMerit(wk.ux, wk.uy, wk.dz, wk.ds, alpha, phi0, 1.0, false))
      return Status = SolverErr::MPCMaxLineSearch();

    // Centring.
    const double gapA = detail::MpcCentringTerms(z.GetData(), s.GetData(), wk.dz.GetData(), wk.ds.GetData(), m, alpha,
                                                 wk.zinv.GetData(), dsdz);
    double sigma = std::pow(gapA / gap, 3);
    if (MeritLineSearch) sigma = std::min(sigma, 0.5 * gapA / gap);
    const double mu = gap / m;

    // Corrector.
    const double keep = MeritLineSearch ? 1.0 - sigma : 1.0;
    for (int i = 0; i < n; ++i) wk.vx[i] = keep * rx[i];
    for (int i = 0; i < p; ++i) wk.vy[i] = keep * ry[i];
    detail::MpcCorrectorRhs(rz.GetData(), s.GetData(), wk.zinv.GetData(), dsdz, m, keep, sigma * mu, wk.vz.GetData());
    SolveKKT(wk.vx, wk.vy, wk.vz);
    double step = detail::MpcCorrectorDirections(d.GetData(), wk.dinv.GetData(), wk.vz.GetData(), s.GetData(),
                                                 z.GetData(), wk.zinv.GetData(), dsdz, m, sigma * mu, wk.cz.GetData(),
                                                 wk.cs.GetData(), wk.blocks.data());
    step *= 0.99;
    // An accepted trial point is the update itself: without the merit line
    // search x stays at the domain backtracking's, with it all four stay at
    // the merit line search's.
    if (!BacktrackIntoDomain(wk.vx, step, !MeritLineSearch)) return Status = SolverErr::MPCCannotBacktrack();
    if (MeritLineSearch) {
      if (!BacktrackOnMerit(wk.vx, wk.vy, wk.cz, wk.cs, step, phi0, 1.0 - sigma, true))
        return Status = SolverErr::MPCMaxLineSearch();
    } else {
      wk.vy.Axpy(y, step);
      wk.cz.Axpy(z, step);
      wk.cs.Axpy(s, step);
    }
  }
  return Status = SolverErr::CvxMaxIterations();
}

}  // namespace AMath::Opt
