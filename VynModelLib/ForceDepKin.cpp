// The residual of force-dependent kinematics and its Jacobian, shared by
// the Newton and the Complex solves, and the residual problem the Complex
// optimiser sees.
#include "VynModelLib/ForceDepKin.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>

#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetForceDepKin.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "base/UsrMsg.h"
#include "math/LUCompletePivoting.h"

namespace {

// What a failed evaluation reads as: far above any force the model makes.
constexpr double kFailedResidual = 1e16;

}  // namespace

namespace fdk {

// An empty array gives 0. For {-3, 2} the result is 3, where SumAbs gives 5. A NaN entry is passed
// over here because the comparison in std::max fails, but SumAbs carries it into its sum.
double MaxAbs(const double* v, size_t n) {
  double out = 0.0;
  for (size_t i = 0; i < n; ++i) out = std::max(out, std::fabs(v[i]));
  return out;
}

double SumAbs(const double* v, size_t n) {
  double out = 0.0;
  for (size_t i = 0; i < n; ++i) out += std::fabs(v[i]);
  return out;
}

void Log(bool warning, const char* format, ...) {
  // Longer text is cut at 511 characters, since vsnprintf keeps the last byte for the terminator.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogStream(warning ? LogChan::VYNSCRIPT.Warning : LogChan::VYNSCRIPT.Error) << text;
}

}  // namespace fdk

// The parameter positions is a count that hides the member of the same name, so
// positions(positions) sizes that vector.
AFDKWork::AFDKWork(size_t count, size_t positions)
    : n(count),
      positionCount(positions),
      x(count),
      dx(count),
      f(count),
      tol(count),
      x0(count),
      xPerturbed(count),
      fPlus(count),
      fMinus(count),
      jacobian(count * count),
      positions(positions),
      x1(count),
      x2(count),
      rows(count),
      columns(count) {}

AFDKWork::~AFDKWork() { ReleaseComplex(); }

// Each reset leaves a null pointer, so a repeated call does nothing.
void AFDKWork::ReleaseComplex() {
  solver.reset();
  objective.reset();
  problem.reset();
  equations.reset();
}

CNonLinEqFDK::CNonLinEqFDK(VynMechOprInvDynAnl& operation, size_t n, size_t positionCount, double step)
    : CNonLinEqWithJac(n, n, false, false),
      operation_(operation),
      step_(step),
      positionCount_(positionCount),
      jacobian_(std::make_unique<AMath::LinAlg::MatrixFC<double>>()) {
  jacobian_->ResizeAndFill(static_cast<int>(n), static_cast<int>(n), 0.0);
}

CNonLinEqFDK::~CNonLinEqFDK() = default;

void CNonLinEqFDK::SetUnknowns(const double* x) {
  // The study is handed unknowns_, not x, so the base class has to take over x first.
  CNonLinEqWithJac::SetUnknowns(x);
  operation_.GetStudy()->SetForceDependentOffsets(unknowns_.data());
}

// The Complex solver sets a trial point one coordinate at a time: the
// study is given the whole point only here, before it is evaluated.
bool CNonLinEqFDK::EvaluateResidual() {
  operation_.GetStudy()->SetForceDependentOffsets(unknowns_.data());
  return operation_.EvaluateFDKResidual(res_, t_, stepFlag_ != 0);
}

void CNonLinEqFDK::SetStepFlag(int flag) { stepFlag_ = flag; }

void CNonLinEqFDK::SaveState() {
  // Filling this vector is what enables small steps: EvaluateFDKState falls back to a full one
  // while it is empty.
  std::vector<double>& saved = operation_.GetSavedStartPositions();
  saved.resize(positionCount_);
  operation_.GetStudy()->GetAllPosCoords(saved.data());
}

bool CNonLinEqFDK::EvaluateJacobian() {
  AFDKWork& work = operation_.GetFDKWork();
  VynMechStudyBase* study = operation_.GetStudy();
  // EvaluateFDKJacobian reads x0 and positions from the shared work, so both are filled before the
  // call. With one-sided differences res_ is the base value and must already belong to this point.
  study->GetForceDependentConstraintValues(work.x0.data());
  study->SetForceDependentOffsets(work.x0.data());
  study->GetAllPosCoords(work.positions.data());
  const bool ok = operation_.EvaluateFDKJacobian(res_, t_);
  const int n = static_cast<int>(n_);
  // The work array is row by row: with n = 3, row 1 and column 2 come from index 5. The copy also
  // runs after a failure, so the matrix counts only when ok is true.
  for (int r = 0; r < n; ++r)
    for (int j = 0; j < n; ++j) (*jacobian_)(r, j) = work.jacobian[static_cast<size_t>(r * n + j)];
  return ok;
}

bool VynMechOprInvDynAnl::EvaluateFDKState(double t, bool smallStep) {
  if (smallStep && startPositions_.empty()) smallStep = false;
  // The saved positions replace whatever positions the caller has set, so repeated small steps
  // start from the same place.
  if (smallStep) study_->SetAllPosCoords(startPositions_.data());
  // An empty result means the kinematics succeeded; the force analysis runs only then, as it
  // builds on the new positions.
  if (!DoKinematics(t, true, smallStep).IsEmpty()) return false;
  return DoForceAnalysis(true);
}

bool VynMechOprInvDynAnl::EvaluateFDKResidual(double* f, double t, bool smallStep) {
  const size_t n = fdk_->n;
  ++fdk_->evaluations;
  bool ok = false;
  // Taken before the evaluation so that the handler can tell an interrupt raised during it from an
  // ordinary message.
  const uint64_t terminations = VynOperation::GetTerminationCount();
  try {
    ok = EvaluateFDKState(t, smallStep);
  } catch (const AUsrIO::AStdUsrMsg& message) {
    // A user's interrupt ends the run; anything else only this evaluation.
    if (VynOperation::GetTerminationCount() != terminations) throw;
    std::cout.flush();
    LogStream log(message.GetChannel());
    message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  }
  if (ok) {
    study_->GetForceDependentReactionForces(f);
    return true;
  }
  // Every entry is overwritten, so a caller that looks only at the size of f still sees a very bad
  // point.
  std::fill(f, f + n, kFailedResidual);
  return false;
}

// Steps from the prescribed values x0 and the positions saved in the work;
// J[r][j] is the derivative of residual r by coordinate j.
bool VynMechOprInvDynAnl::EvaluateFDKJacobian(const double* f, double t) {
  AFDKWork& w = *fdk_;
  const size_t n = w.n;
  const double h = forceDepKin_->GetPerturbation();
  const bool central = forceDepKin_->IsPerturbationSymmetric();
  for (size_t j = 0; j < n; ++j) {
    study_->SetAllPosCoords(w.positions.data());
    // Copying the whole vector also undoes the step made in the previous coordinate.
    w.xPerturbed = w.x0;
    w.xPerturbed[j] += h;
    study_->SetForceDependentOffsets(w.xPerturbed.data());
    if (!EvaluateFDKResidual(w.fPlus.data(), t, true)) return false;
    const double* base = f;
    double span = h;
    if (central) {
      study_->SetAllPosCoords(w.positions.data());
      w.xPerturbed[j] = w.x0[j] - h;
      study_->SetForceDependentOffsets(w.xPerturbed.data());
      if (!EvaluateFDKResidual(w.fMinus.data(), t, true)) return false;
      base = w.fMinus.data();
      span = 2.0 * h;
    }
    // With h = 0.001, a residual going from 5.0 to 5.2 gives 200. Central differences between 4.8
    // and 5.2 divide 0.4 by 0.002 and give 200 too.
    for (size_t r = 0; r < n; ++r) w.jacobian[r * n + j] = (w.fPlus[r] - base[r]) / span;
  }
  // Puts the study back at the unperturbed point, with its forces recomputed. fPlus is only
  // scratch space here, so f stays as it was.
  study_->SetAllPosCoords(w.positions.data());
  study_->SetForceDependentOffsets(w.x0.data());
  // The restoring evaluation goes through the residual so that a raised
  // message fails it like any other.
  return EvaluateFDKResidual(w.fPlus.data(), t, true);
}

// Solves J dx = f, so the Newton update is x minus dx. Here x0 is the prescribed offsets, while
// CNonLinEqFDK::EvaluateJacobian measures it from the positions.
bool VynMechOprInvDynAnl::ComputeFDKNewtonStep(const double* f, double* dx, double* tol, double t, std::FILE* dump) {
  AFDKWork& w = *fdk_;
  const int n = static_cast<int>(w.n);
  // The solve works in place: dx goes in as the right-hand side and comes out as the correction.
  std::copy(f, f + n, dx);
  study_->GetForceDependentOffsets(w.x0.data());
  study_->GetAllPosCoords(w.positions.data());
  if (!EvaluateFDKJacobian(f, t)) return false;
  // Must come before the decomposition, which overwrites J with its factors.
  if (dump != nullptr)
    for (double value : w.jacobian) std::fprintf(dump, "%.15e, ", value);
  double* J = w.jacobian.data();
  const int rank = AMath::LinAlg::LUDecomposeCompletePivoting(J, n, n, w.rows.data(), w.columns.data(), 1.05, 1e-16);
  // A rank below n means some residuals do not react independently to the coordinates, so no
  // unique correction exists. dx then still holds the copy of f.
  if (rank < n) {
    fdk::Log(false, "Force-dependent position analysis failed :  %i  independent constraints and %i unknowns\n", rank,
             n);
    return false;
  }
  AMath::LinAlg::LUCompletePivotingSolve(J, n, n, dx, 1, w.rows.data(), w.columns.data(), rank, 1e-16);
  // Otherwise tol keeps the values the caller put in.
  if (forceDepKin_->IsAdaptiveForceTol() && kinematicAnalysis_ != nullptr) {
    const double kt = kinematicAnalysis_->GetKinematicTol();
    for (int i = 0; i < n; ++i) tol[i] = kt * J[i * n + i];
  }
  return true;
}

void VynMechOprInvDynAnl::PrepareForceDepKin() {
  const auto n = static_cast<size_t>(study_->GetForceDependentReactionCount());
  // Seven coordinates per segment, so 4 segments need 28. Work of matching sizes is kept, along
  // with its evaluation count.
  const size_t positions = 7 * study_->GetSegments().size();
  if (fdk_ == nullptr || fdk_->n != n || fdk_->positionCount != positions)
    fdk_ = std::make_unique<AFDKWork>(n, positions);
  // Reserving leaves the size unchanged, so the emptiness test in EvaluateFDKState still works.
  startPositions_.reserve(positions);
  if (forceDepKin_->GetSolverType() == VynOprSetForceDepKin::FDK_Solver_Complex) CreateComplexSolver();
}

void VynMechOprInvDynAnl::SetForceDepKinError(double error) { forceDepKinError_->SetAllElements(error); }

// The setter gives all elements the same value, so the first one stands for them all.
double VynMechOprInvDynAnl::GetForceDepKinError() const { return forceDepKinError_->GetData()->GetDoubleData()[0]; }
