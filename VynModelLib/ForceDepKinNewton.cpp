// The Newton solve of a force-dependent step: finite-difference Newton
// corrections of the prescribed force-dependent values, limited in size,
// with a golden-section line search or step halving when the residual grows.
#include <algorithm>
#include <cmath>

#include "VynModelLib/ForceDepKin.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetForceDepKin.h"

namespace {

// The golden-section ratio and the fraction below which a line-search
// step counts as tiny: 25 reductions of the bracket.
const double kGolden = (std::sqrt(5.0) - 1.0) / 2.0;
const double kTinyFraction = std::pow(kGolden, 25);

// Moves of at most this size are evaluated from the saved positions with
// one Newton step of kinematics.
constexpr double kSmallMove = 1e-5;

bool AllWithin(const std::vector<double>& v, double scale, double limit) {
  for (double value : v)
    if (std::fabs(scale * value) > limit) return false;
  return true;
}

}  // namespace

// Trial points xp - a dx over a in [0, 1] from the previous iterate xp; the
// last trial evaluated becomes the iterate with its residual in the work.
int VynMechOprInvDynAnl::FDKGoldenSection(double t, double& E, double& S, bool& tiny) {
  AFDKWork& w = *fdk_;
  const double T = forceDepKin_->GetForceTol();
  for (size_t i = 0; i < w.n; ++i) w.x1[i] = w.x[i] + w.dx[i];  // the previous iterate
  auto trial = [&](double a, double& value) {
    for (size_t i = 0; i < w.n; ++i) w.x[i] = w.x1[i] - a * w.dx[i];
    study_->SetForceDependentOffsets(w.x.data());
    if (!EvaluateFDKResidual(w.f.data(), t, AllWithin(w.dx, a, kSmallMove))) return false;
    value = fdk::SumAbs(w.f.data(), w.n);
    return true;
  };
  double low = 0.0, high = 1.0, a1 = 1.0 - kGolden, a2 = kGolden, F1 = 0.0, F2 = 0.0;
  if (!trial(a1, F1) || !trial(a2, F2)) return -1;
  double last = a2;
  for (int count = 1;; ++count) {
    if (F2 > F1) {
      const double point = (1.0 - kGolden) * a2 + kGolden * low;
      high = a2;
      a2 = a1;
      F2 = F1;
      a1 = last = point;
      if (!trial(a1, F1)) return -1;
    } else {
      const double point = (1.0 - kGolden) * a1 + kGolden * high;
      low = a1;
      a1 = a2;
      F1 = F2;
      a2 = last = point;
      if (!trial(a2, F2)) return -1;
    }
    if (fdk::MaxAbs(w.f.data(), w.n) < T || count >= 25) break;
  }
  E = fdk::MaxAbs(w.f.data(), w.n);
  S = fdk::SumAbs(w.f.data(), w.n);
  if (last < kTinyFraction) {
    if (tiny) return 1;
    tiny = true;
  } else {
    tiny = false;
  }
  return 0;
}

// Halves the last correction back towards the previous iterate while the
// residual's 1-norm stays above that of the previous iterate.
bool VynMechOprInvDynAnl::FDKHalveStep(double t, double& E, double& S, double g) {
  AFDKWork& w = *fdk_;
  const double T = forceDepKin_->GetForceTol();
  double u = 1.0;
  while (S > g) {
    if (u < 1e-12) {
      fdk::Log(false,
               "Failed to resolve force-dependent kinematic constraints. Newton relaxation too small. (final force "
               "error = %E)\n",
               E);
      for (size_t i = 0; i < w.n; ++i)
        if (std::fabs(w.f[i]) > T)
          fdk::Log(false, "Constraint no. %i above error tolerance %f, error = %f.\n", static_cast<int>(i), T,
                   std::fabs(w.f[i]));
      return false;
    }
    u *= 0.5;
    for (size_t i = 0; i < w.n; ++i) w.x[i] += u * w.dx[i];
    study_->SetForceDependentOffsets(w.x.data());
    if (!EvaluateFDKResidual(w.f.data(), t, AllWithin(w.dx, u, kSmallMove))) return false;
    E = fdk::MaxAbs(w.f.data(), w.n);
    S = fdk::SumAbs(w.f.data(), w.n);
  }
  return true;
}

namespace {

// Adaptive tolerances come from the pivots, whose sign says nothing about
// the force: a residual converges when its magnitude is below the
// tolerance's, so a large force of either sign never passes.
bool Converged(const AFDKWork& w, bool adaptive, double E, double T) {
  if (!adaptive) return E < T;
  for (size_t i = 0; i < w.n; ++i)
    if (!(std::fabs(w.f[i]) < std::fabs(w.tol[i]))) return false;
  return true;
}

}  // namespace

bool VynMechOprInvDynAnl::SolveFDKNewton(double t) {
  AFDKWork& w = *fdk_;
  const int32_t M = forceDepKin_->GetMaxIteration();
  const double T = forceDepKin_->GetForceTol();
  const bool localSearch = forceDepKin_->IsLocalSearch();
  const bool adaptive = forceDepKin_->IsAdaptiveForceTol();
  const double maxStep = forceDepKin_->GetMaxNewtonStep();
  startPositions_.resize(w.positionCount);
  study_->GetAllPosCoords(startPositions_.data());
  std::fill(w.tol.begin(), w.tol.end(), T);
  study_->GetForceDependentConstraintValues(w.x.data());
  study_->SetForceDependentOffsets(w.x.data());
  std::fill(w.dx.begin(), w.dx.end(), 0.0);
  std::fill(w.f.begin(), w.f.end(), 0.0);
  double E = 0.0, g = 0.0, S = 0.0;
  bool small = false, tiny = false, ok = true, tooMany = false;
  for (int32_t k = 0;; ++k) {
    if (k >= M) {
      tooMany = true;
      break;
    }
    if (!EvaluateFDKResidual(w.f.data(), t, small)) {
      ok = false;
      break;
    }
    E = fdk::MaxAbs(w.f.data(), w.n);
    S = fdk::SumAbs(w.f.data(), w.n);
    if (k >= 1 && localSearch) {
      const int search = FDKGoldenSection(t, E, S, tiny);
      if (search < 0) ok = false;
      if (search != 0) break;
    } else if (k >= 1 && S > g && !FDKHalveStep(t, E, S, g)) {
      ok = false;
      break;
    }
    study_->GetAllPosCoords(startPositions_.data());
    SetForceDepKinError(E);
    if (Converged(w, adaptive, E, T)) break;
    if (k + 1 == M) {
      tooMany = true;
      break;
    }
    // A correction that cannot be computed ends the step as failed: the
    // residual is a force, never a position correction.
    if (!ComputeFDKNewtonStep(w.f.data(), w.dx.data(), w.tol.data(), t, nullptr)) {
      ok = false;
      break;
    }
    double scale = 1.0;
    for (double d : w.dx)
      if (std::fabs(d * scale) > maxStep) scale = std::fabs(maxStep / d);
    for (size_t i = 0; i < w.n; ++i) {
      w.dx[i] *= scale;
      w.x[i] -= w.dx[i];
    }
    small = AllWithin(w.dx, 1.0, kSmallMove);
    study_->SetForceDependentOffsets(w.x.data());
    g = S;
  }
  startPositions_.clear();
  if (!ok) return false;
  if (tooMany) {
    fdk::Log(false,
             "Failed to resolve force-dependent kinematics. Too many iterations used (final force error = %E). "
             "Continue anyhow...\n",
             E);
    SetForceDepKinError(E);
  } else if (tiny) {
    fdk::Log(false,
             "Failed to resolve force-dependent kinematics. Too small steps for GSS search causes looping of Newton "
             "method (final force error = %E). Continue anyhow...\n",
             E);
    SetForceDepKinError(E);
  }
  return true;
}
