// The generic predictor-corrector iteration of the dense solver.
#include "math/opt/MPC.h"

#include <algorithm>
#include <cmath>

#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

/// The vectors of one iteration, sized with the problem.
struct CMPC::Work {
  V rx, ry, rz;          // residuals
  V ux, uy, uz, dz, ds;  // predictor: right-hand sides in place, then directions
  V vx, vy, vz, cz, cs;  // corrector likewise
  V dinv, zinv;          // 1 / d, 1 / z
  V tx, ty, tz;          // residuals at the trial points of the merit line search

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
        tx(nV, 1, 0.0),
        ty(nE, 1, 0.0),
        tz(nI, 1, 0.0) {}
};

CMPC::CMPC(int nI, int nV, int nE)
    : CCvxSolverBase(nI, nV, nE),
      xs(nV, 1, 0.0),
      ys(nE, 1, 0.0),
      zs(nI, 1, 0.0),
      ss(nI, 1, 0.0),
      d(nI, 1, 0.0),
      work_(std::make_unique<Work>(nI, nV, nE)) {}

CMPC::~CMPC() = default;

bool CMPC::BacktrackIntoDomain(const V& dx, double& step) {
  return detail::BacktrackIntoDomain(x, xs, dx, step, MaxLineSearchSteps, [this] { return ObjectiveValue(); });
}

bool CMPC::BacktrackOnMerit(const V& dx, const V& dy, const V& dz, const V& ds, double& step, double phi0,
                            double slope) {
  // The trials evaluate into scratch: the residuals of the restored iterate
  // stay as they were.
  Work& wk = *work_;
  return detail::BacktrackOnMerit({&x, &y, &z, &s}, {&xs, &ys, &zs, &ss}, {&dx, &dy, &dz, &ds}, step,
                                  MaxLineSearchSteps, phi0, slope, [&] {
                                    EvaluateResiduals(wk.tx, wk.ty, wk.tz);
                                    return cx_ * detail::Norm2(wk.tx) + cg_ * s.Dot(z);
                                  });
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

  for (int k = 0; k < MaxIterations; ++k) {
    IterationIndex = k;
    EvaluateResiduals(rx, ry, rz);
    const double nx = detail::Norm2(rx);
    const double gap = s.Dot(z);
    const double pcost = ObjectiveValue();
    const double dcost = pcost + y.Dot(ry) + z.Dot(rz) - gap;
    const double dres = nx / rhox;
    const double pres = std::max(detail::Norm2(rz) / rhoz, detail::Norm2(ry) / rhoy);
    if (log) {
      const double narrow[] = {gap, pres, dres};
      *log << detail::FormatIterationLine(k, pcost, dcost, narrow, 3);
    }
    if (Converged(pres, dres, gap, pcost, dcost, 1.0)) return Status = t_ErrVal();
    if (!detail::Scaling(z.GetData(), s.GetData(), m, d.GetData(), wk.dinv.GetData()))
      return Status = SolverErr::CvxUnspecifiedError();
    const double* dinv = wk.dinv.GetData();
    if (FactorKKT() != 0)
      return Status = Converged(pres, dres, gap, pcost, dcost, 1000.0) ? SolverErr::CvxNearlyOptimal()
                                                                       : SolverErr::CvxSingularKKT();

    // Predictor.
    wk.ux.AssignValues(rx);
    wk.uy.AssignValues(ry);
    for (int i = 0; i < m; ++i) wk.uz[i] = rz[i] - s[i];
    SolveKKT(wk.ux, wk.uy, wk.uz);
    for (int i = 0; i < m; ++i) {
      wk.dz[i] = d[i] * wk.uz[i];
      wk.ds[i] = -(wk.uz[i] * dinv[i] + s[i]);
    }
    double alpha = detail::MaxStep(s.GetData(), wk.ds.GetData(), m, 1.0);
    alpha = detail::MaxStep(z.GetData(), wk.dz.GetData(), m, alpha);
    if (!BacktrackIntoDomain(wk.ux, alpha)) return Status = SolverErr::MPCCannotBacktrack();
    const double phi0 = cx_ * nx + cg_ * gap;
    if (MeritLineSearch && !BacktrackOnMerit(wk.ux, wk.uy, wk.dz, wk.ds, alpha, phi0, 1.0))
      return Status = SolverErr::MPCMaxLineSearch();

    // Centring.
    const auto [sigma, mu] = detail::CalcCentring(z.GetData(), s.GetData(), wk.dz.GetData(), wk.ds.GetData(), m, alpha,
                                                  gap, MeritLineSearch, wk.zinv.GetData());
    const double* zinv = wk.zinv.GetData();

    // Corrector.
    const double keep = MeritLineSearch ? 1.0 - sigma : 1.0;
    for (int i = 0; i < n; ++i) wk.vx[i] = keep * rx[i];
    for (int i = 0; i < p; ++i) wk.vy[i] = keep * ry[i];
    for (int i = 0; i < m; ++i)
      wk.vz[i] = MeritLineSearch ? (1.0 - sigma) * rz[i] - s[i] + sigma * mu * zinv[i]
                                 : rz[i] - s[i] + sigma * mu * zinv[i] - wk.ds[i] * wk.dz[i] * zinv[i];
    SolveKKT(wk.vx, wk.vy, wk.vz);
    for (int i = 0; i < m; ++i) {
      wk.cs[i] = sigma * mu * zinv[i] - (wk.vz[i] * dinv[i] + s[i]);
      if (!MeritLineSearch) wk.cs[i] -= wk.ds[i] * wk.dz[i] * zinv[i];
      wk.cz[i] = d[i] * wk.vz[i];
    }
    double step = detail::MaxStep(s.GetData(), wk.cs.GetData(), m, 1.0);
    step = 0.99 * detail::MaxStep(z.GetData(), wk.cz.GetData(), m, step);
    if (!BacktrackIntoDomain(wk.vx, step)) return Status = SolverErr::MPCCannotBacktrack();
    if (MeritLineSearch && !BacktrackOnMerit(wk.vx, wk.vy, wk.cz, wk.cs, step, phi0, 1.0 - sigma))
      return Status = SolverErr::MPCMaxLineSearch();

    wk.vx.Axpy(x, step);
    wk.vy.Axpy(y, step);
    wk.cz.Axpy(z, step);
    wk.cs.Axpy(s, step);
  }
  return Status = SolverErr::CvxMaxIterations();
}

}  // namespace AMath::Opt
